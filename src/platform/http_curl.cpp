// The desktop's HTTP client: one worker thread drives libcurl's multi interface; each finished
// exchange is posted to the engine, which completes its Future on the main thread.
#include "engine/core/engine.h"
#include "platform/http.h"

#include <algorithm>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <fmt/format.h>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace platform {
namespace {

// The Completer is completed before its Future is taken, so a request turned down in Send gives
// its caller a Future that already holds the answer, with status 0 and the reason in error.
engine::Future<HttpResponse> Failed(std::string error) {
    engine::Completer<HttpResponse> c;
    c.Complete(HttpResponse{0, {}, std::move(error)});
    return c.GetFuture();
}

bool IsLoopbackUrl(std::string_view url) {
    // IsAllowedUrl lets plain http through only to this machine.
    if (url.size() < 7)
        return false;
    std::string scheme(url.substr(0, 7));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme == "http://";
}

// Where finished exchanges go: the engine that was current when the client opened, until it shuts down.
struct Outlet {
    std::mutex mutex;
    engine::Engine* engine = nullptr;
    // The lock is held across Post, so the shutdown callback, which takes the same mutex to null
    // the pointer, can't run between the test and the call. With no engine left the response is
    // dropped.
    void Deliver(engine::Completer<HttpResponse> completer, HttpResponse response) {
        std::lock_guard lock(mutex);
        if (engine)
            engine->Post([completer, response = std::move(response)]() mutable {
                completer.Complete(std::move(response));
            });
    }
};

// One exchange, with the memory libcurl is pointed at while it runs: body, header list, error
// buffer and reply. It is held by unique_ptr so that these addresses stay put on the way from
// incoming_ to running_.
struct Transfer {
    uint64_t id = 0;
    HttpRequest request;
    engine::Completer<HttpResponse> completer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string reply;
    bool tooLong = false;
    char error[CURL_ERROR_SIZE] = {};
    // The handle goes before the header list, since libcurl doesn't copy the list and the handle
    // still refers to it. A transfer that was never begun has neither.
    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Called on the worker for each piece of the body. A piece that would pass the limit is refused
// whole: with a limit of 1000 and 900 held, a piece of 200 leaves reply at 900 and sets tooLong,
// by which Finish knows the cause.
size_t WriteReply(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t.reply.size() + bytes > t.request.maxReplyBytes) {
        t.tooLong = true;
        return 0; // ends the exchange with a write error
    }
    t.reply.append(data, bytes);
    return bytes;
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient() : outlet_(std::make_shared<Outlet>()) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        if (engine::Engine::Exists()) {
            outlet_->engine = &engine::Engine::Get();
            // The callback holds its own reference to the Outlet, so it may run after the client
            // is gone.
            outlet_->engine->AtShutdown([outlet = outlet_] {
                std::lock_guard lock(outlet->mutex);
                outlet->engine = nullptr;
            });
        }
        worker_ = std::thread([this] { Run(); });
    }

    ~CurlHttpClient() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // The worker may be inside curl_multi_poll, and without the wake-up the join could wait
        // out its full second. multi_ is cleaned up after the join, when Run has removed its
        // handles.
        curl_multi_wakeup(multi_);
        worker_.join();
        curl_multi_cleanup(multi_);
    }

    engine::Future<HttpResponse> Send(HttpRequest request) override {
        std::string why;
        if (!IsAllowedUrl(request.url, &why))
            return Failed("refused " + request.url + ": " + why);
        static const std::unordered_set<std::string> kMethods{"GET", "POST", "PUT", "DELETE"};
        if (!kMethods.count(request.method))
            return Failed("no such HTTP method: " + request.method);
        {
            std::lock_guard lock(outlet_->mutex);
            if (!outlet_->engine)
                return Failed("the game is shutting down");
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->request = std::move(request);
        {
            // The id is listed before the worker can see the transfer; the other way round, Landed
            // could run first and the id would then stay on the list.
            std::lock_guard lock(flightMutex_);
            transfer->id = ++lastId_;
            inFlight_.push_back(transfer->id);
        }
        auto future = transfer->completer.GetFuture();
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        // libcurl remembers a wake-up that comes while nobody polls, so a request pushed just
        // before the worker polls isn't left waiting for the timeout.
        curl_multi_wakeup(multi_);
        return future;
    }

    std::vector<uint64_t> InFlight() const override {
        std::lock_guard lock(flightMutex_);
        return inFlight_;
    }

private:
    void Begin(std::unique_ptr<Transfer> t) {
        const HttpRequest& r = t->request;
        CURL* e = t->easy = curl_easy_init();
        if (!e) {
            outlet_->Deliver(t->completer, {0, {}, "the HTTP library could not start a request"});
            Landed(t->id);
            return;
        }
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect comes back as its 3xx status, which Finish reports as an error; following it
        // would reach an address that IsAllowedUrl hasn't seen.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // At least 1 ms, since CURLOPT_TIMEOUT_MS takes 0 as no limit: 0.0004 seconds would
        // truncate to 0.
        const long timeoutMs = std::max(1L, static_cast<long>(r.timeoutSeconds * 1000));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        // Refuses a reply whose announced length is too great; WriteReply covers replies that
        // announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxReplyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteReply);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (IsLoopbackUrl(r.url))
            curl_easy_setopt(e, CURLOPT_NOPROXY, "*"); // this machine is never reached through a proxy
        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            if (r.method != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            // libcurl reads the body in place, so it must outlive the exchange, as t->request
            // does. Setting POSTFIELDS makes the request a POST, hence the CUSTOMREQUEST above for
            // the other methods. An empty POST or PUT still goes this way, an empty DELETE
            // doesn't.
            if (r.method != "DELETE" || !r.body.empty()) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            }
            // An empty Expect header stops libcurl from asking for "100 Continue" and waiting
            // before it sends the body.
            t->headers = curl_slist_append(t->headers, "Expect:");
        }
        for (auto& [name, value] : r.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(multi_, e);
        running_.push_back(std::move(t));
    }

    void Finish(CURL* easy, CURLcode code) {
        auto it = std::find_if(running_.begin(), running_.end(), [easy](auto& t) { return t->easy == easy; });
        if (it == running_.end())
            return;
        // Kept alive to the end of Finish: the handle must leave multi_ before ~Transfer cleans it
        // up, and its status and error text are still to be read.
        std::unique_ptr<Transfer> t = std::move(*it);
        running_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        HttpResponse response;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        if (t->tooLong || code == CURLE_FILESIZE_EXCEEDED)
            response.error = fmt::format("the reply is longer than {} bytes", t->request.maxReplyBytes);
        else if (code != CURLE_OK)
            response.error = t->error[0] ? t->error : curl_easy_strerror(code);
        else if (status < 200 || status > 299)
            response.error = fmt::format("the server answered {}", status);
        // An error doesn't rule out a body: a 404 keeps the page the server sent beside its error
        // text. With an error and status 0 the body stays empty.
        if (response.error.empty() || status != 0)
            response.body = std::move(t->reply);
        outlet_->Deliver(t->completer, std::move(response));
        Landed(t->id);
    }

    // Off the list only once posted, so that a frame that starts after it finds the reply waiting.
    void Landed(uint64_t id) {
        std::lock_guard lock(flightMutex_);
        std::erase(inFlight_, id);
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    break;
                incoming.swap(incoming_);
            }
            for (auto& t : incoming)
                Begin(std::move(t));
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued))
                if (msg->msg == CURLMSG_DONE)
                    Finish(msg->easy_handle, msg->data.result);
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Abandoned: their Futures never complete.
        for (auto& t : running_)
            curl_multi_remove_handle(multi_, t->easy);
        running_.clear();
    }

    std::shared_ptr<Outlet> outlet_;
    CURLM* multi_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    bool stop_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::vector<std::unique_ptr<Transfer>> running_; // the worker's own
    mutable std::mutex flightMutex_;
    uint64_t lastId_ = 0;
    std::vector<uint64_t> inFlight_;
};

} // namespace

std::unique_ptr<HttpClient> OpenHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

} // namespace platform
