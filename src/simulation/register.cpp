/*
 * Fills a type registry with the component types of the hotel floor, from level control and orders
 * to stations, guests and rooms. It is one straight run of Add calls on the registry that the
 * caller passes in, keeps no state of its own and returns nothing. A type goes in as a template
 * argument with no name string beside it, so its class has to be known here, and the simulation
 * headers are included for that.
 */
#include "simulation/register.h"

#include "simulation/characters/assistant_character.h"
#include "simulation/characters/command_index_tag.h"
#include "simulation/characters/hand_anchor.h"
#include "simulation/characters/hand_item_slot.h"
#include "simulation/clocks/round_clock_controller.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/draw_with_body.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/floor/sprite_level_controller.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/guests/order_payment_item.h"
#include "simulation/help/pass_helper_controller.h"
#include "simulation/level/game_controller.h"
#include "simulation/orders/order_factory.h"
#include "simulation/rooms/clean_room.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/rooms/room_tint.h"
#include "simulation/stations/float_storage.h"
#include "simulation/stations/flower_garden.h"
#include "simulation/stations/kitchen.h"
#include "simulation/stations/pre_check_in_machines.h"
#include "simulation/stations/souvenir_stall.h"
#include "simulation/stations/taxi_stand.h"
#include "simulation/stations/topping_machines.h"
#include "simulation/stations/virtual_machine.h"
#include "simulation/stations/water_stations.h"

namespace brellow {

// A new simulation component needs its own line in this list, with its header included, before
// this function can hand it to a registry. PatternMachine has no line although RestRoom and
// CleanRoom build on it: the concrete stations are added, not their shared base.
void RegisterSimulationComponents(engine::TypeRegistry& types) {
    types.Add<GameController>();
    types.Add<OrderFactory>();
    types.Add<PassHelperController>();
    types.Add<EnergyBuffController>();
    types.Add<RoundClockController>();
    types.Add<SpriteLevelController>();
    types.Add<DrawWithBody>();
    types.Add<Food>();
    types.Add<HotelProduct>();
    types.Add<FoodFactory>();
    types.Add<ProductFactory>();
    types.Add<AssistantCharacter>();
    types.Add<CommandIndexTag>();
    types.Add<HandAnchor>();
    types.Add<HandItemSlot>();
    types.Add<FloorLinksConnector>();
    types.Add<Kitchen>();
    types.Add<KitchenSlot>();
    types.Add<ToppingMachine>();
    types.Add<CheeseMachine>();
    types.Add<KebabMachine>();
    types.Add<SteakToppingMachine>();
    types.Add<WaterMachine>();
    types.Add<WaterManualMachine>();
    types.Add<TakeAwayMachine>();
    types.Add<SouvenirStall>();
    types.Add<SouvenirRefillMachine>();
    types.Add<FloatStorage>();
    types.Add<TaxiMachine>();
    types.Add<Taxi>();
    types.Add<SimplePreCheckInMachine>();
    types.Add<WelcomeGate>();
    types.Add<FlowerGarden>();
    types.Add<CustomerController>();
    types.Add<FollowerController>();
    types.Add<RestRoom>();
    types.Add<CleanRoom>();
    types.Add<RoomTint>();
    types.Add<CustomerFactory>();
    types.Add<OrderPaymentItem>();
    types.Add<VirtualMachine>();
}

} // namespace brellow
