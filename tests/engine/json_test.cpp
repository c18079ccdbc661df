/*
 * Checks that records declared with RECORD and DERIVED_RECORD survive a trip through WriteJson and
 * ParseJson, and what ParseJson reports for bad input. One test compares the exact text of a
 * filled derived record, then parses it into a fresh one. The other feeds partial and faulty
 * documents to the base record.
 */
#include "engine/core/json.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Line {
    int id = 0;
    float price = 1.5f;
    RECORD(Line, id, price)
};

struct Order {
    std::string name = "none";
    bool paid = false;
    double stamp = 0;
    std::vector<int> items;
    std::vector<Line> lines;
    RECORD(Order, name, paid, stamp, items, lines)
};

struct BigOrder : Order {
    int rush = 0;
    // The base's fields are written before the record's own, so "rush" ends the expected text.
    DERIVED_RECORD(BigOrder, Order, rush)
};

TEST(JsonRecord, WritesKeysInFieldOrderAndReadsBack) {
    BigOrder o;
    o.name = "tea";
    o.items = {3, 4};
    o.lines = {{7, 2.5f}};
    // Exact in a double but not in a float, so narrowing on the way would fail the equality check
    // below.
    o.stamp = 851212345.25;
    o.rush = 2;
    std::string text = WriteJson(o);
    EXPECT_EQ(
        text,
        R"({"name":"tea","paid":false,"stamp":851212345.25,"items":[3,4],"lines":[{"id":7,"price":2.5}],"rush":2})");
    BigOrder back;
    std::string error;
    ASSERT_TRUE(ParseJson(text, back, error)) << error;
    EXPECT_EQ(back.name, "tea");
    EXPECT_EQ(back.lines[0].id, 7);
    EXPECT_EQ(back.stamp, 851212345.25);
    EXPECT_EQ(back.rush, 2);
}

TEST(JsonRecord, MissingKeysKeepDefaultsAndBadValuesNameTheField) {
    Order o;
    std::string error;
    ASSERT_TRUE(ParseJson(R"({"paid":true})", o, error));
    EXPECT_EQ(o.name, "none");
    EXPECT_TRUE(o.paid);
    struct Case {
        const char* text;
        // Whole messages are compared; array places count from zero, so the second line's bad id
        // is lines[1].id.
        const char* error;
    } cases[] = {
        {R"({"lines":[{"id":1},{"id":"x"}]})", "lines[1].id: expected a whole number"},
        {R"({"lines":[{"id":3000000000}]})", "lines[0].id: expected a whole number that fits"},
        {R"({"lines":[{"id":-1e300}]})", "lines[0].id: expected a whole number that fits"},
        {R"({"lines":[{"id":1,"price":1e39}]})", "lines[0].price: expected a number that fits"},
        {R"({"paid":"yes"})", "paid: expected true or false"},
        {R"({"items":4})", "items: expected an array"},
        {R"([1])", "the document: expected an object"},
        {R"({"name":)", "not valid JSON"},
    };
    for (auto& c : cases) {
        Order bad;
        // Differs from the default "none", so a target reset before the failure would show.
        bad.name = "kept";
        std::string e;
        EXPECT_FALSE(ParseJson(c.text, bad, e)) << c.text;
        EXPECT_EQ(e, c.error) << c.text;
        EXPECT_EQ(bad.name, "kept") << "a failed parse leaves the target alone";
    }
}

} // namespace
