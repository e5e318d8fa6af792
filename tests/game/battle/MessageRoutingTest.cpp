// Routing of in-game messages by their destination, and the world's message entry points.
#include <cstddef>

#include "BattleTestSupport.h"
#include "game/battle/MissionData.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "platform/encoding/Encoding.h"

namespace {

// Three squads (countries 0, 1, 0), every member with a recording controller.
class RoutingTest : public WorldTest {
protected:
    // Recorders are stored under the squad's own index, not under the loop position, so Received
    // lists them in the order the world knows them. The array has three rows, so the squads added
    // here must get the indexes 0 to 2.
    void SetUp() override {
        for (int32_t country : {0, 1, 0}) {
            CSquad* squad = AddSquad(7, country);
            for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
                auto* controller = new RecordingController(&world);
                squad->GetMember(slot)->AttachController(controller);
                controllers[squad->GetIndex()][slot] = controller;
            }
        }
    }

    // Orders received, as 12 digits: squad 0 slots 0-3, squad 1, squad 2.
    std::string Received() const {
        std::string counts;
        for (const auto& squad : controllers) {
            for (const RecordingController* c : squad) {
                // One character stands for one member, so the text can be read only while a member
                // holds nine orders or fewer. Counts add up over deliveries until the orders are
                // cleared.
                counts += static_cast<char>('0' + c->orders.size());
            }
        }
        return counts;
    }

    RecordingController* controllers[3][kSquadSlots] = {};
};

CMessage Order(int32_t code, int32_t destination, int32_t squad) {
    CMessage message;
    message.Code = code;
    message.Destination = destination;
    message.Squad = squad;
    // A new record is all zero, and zero would be a possible target index, so the target is set to
    // -1 here.
    message.Target = -1;
    return message;
}

TEST(MessageRecord, LayoutAndZeroStart) {
    EXPECT_EQ(sizeof(CMessage), 108u);
    EXPECT_EQ(offsetof(CMessage, Squad), 16u);
    EXPECT_EQ(offsetof(CMessage, Param), 20u);
    EXPECT_EQ(offsetof(CMessage, Target), 24u);
    // Comparing all 108 bytes also covers fields not named here: a member that gets a nonzero
    // default, or is left unset, can fail the test.
    const CMessage message;
    const unsigned char zero[sizeof(CMessage)] = {};
    EXPECT_EQ(std::memcmp(&message, zero, sizeof(CMessage)), 0);
}

TEST_F(RoutingTest, DestinationTable) {
    struct Case {
        const char* name;
        int32_t code, destination, squad, senderSquad;
        const char* received;
    };
    // The low four bits of a destination pick slots in the squad the message names, and the upper
    // bits pick a channel. Both parts are served: 0x51 for squad 2 reaches slot 0 by its bit and
    // again through the squad channel, giving 2111. The country channels compare with the sender's
    // squad, not the named one: 0x30 sent from squad 2 (country 0) reaches squads 0 and 2, and
    // without a sender it reaches nobody.
    const Case cases[] = {
        {"code 0 reaches nobody", 0, 0x2F, 0, 0, "000000000000"},
        {"member bits", 12, 0x05, 1, -1, "000010100000"},
        {"bits and squad channel: slot 0 twice", 12, 0x51, 2, -1, "000000002111"},
        {"everybody", 12, 0x20, 0, -1, "111111111111"},
        {"same country as the sender's squad", 12, 0x30, 0, 2, "111100001111"},
        {"other countries", 12, 0x40, 0, 0, "000011110000"},
        {"same country without a sender", 12, 0x30, 0, -1, "000000000000"},
        {"one squad", 12, 0x50, 1, -1, "000011110000"},
        {"squad index naming no squad", 12, 0x5F, 3, -1, "000000000000"},
        {"world channel is not a member", 12, 0x10, 0, -1, "000000000000"},
        {"unknown channel", 12, 0x60, 0, -1, "000000000000"},
        {"channel 0", 12, 0x00, 0, -1, "000000000000"},
    };
    for (const Case& c : cases) {
        // The recorders live through the whole table, so orders from the case before must be
        // dropped or they would be counted again.
        for (auto& squad : controllers) {
            for (RecordingController* controller : squad) {
                controller->orders.clear();
            }
        }
        world.DeliverMessage(c.senderSquad, 0, Order(c.code, c.destination, c.squad));
        EXPECT_EQ(Received(), c.received) << c.name;
    }
}

TEST_F(RoutingTest, WorldChannelEndsTheMissionAndTellsHowToWithdraw) {
    ConsoleSystem console(&world, "");
    world.SetConsole(&console);

    // The code alone does not end a mission. Sent to all members, it leaves the state running and
    // the log without a line.
    world.DeliverMessage(-1, -1, Order(kMsgSuccess, kChannelAll, 0));
    EXPECT_EQ(world.GetEndState(), kEndRunning);
    EXPECT_EQ(console.GetMessageLog()->GetLineCount(), 0);

    world.DeliverMessage(-1, -1, Order(kMsgSuccess, kChannelWorld, 0));
    EXPECT_EQ(world.GetEndState(), kEndSuccess);
    ASSERT_EQ(console.GetMessageLog()->GetLineCount(), 1);
    EXPECT_STREQ(console.GetMessageLog()->GetLine(0), SJIS("戦線離脱 : Ctrl+Q キー"));

    // An end already reached is not final: a later failure replaces the success and logs a second
    // line.
    world.DeliverMessage(-1, -1, Order(kMsgFailure, kChannelWorld, 0));
    EXPECT_EQ(world.GetEndState(), kEndFailure);
    EXPECT_EQ(console.GetMessageLog()->GetLineCount(), 2);
}

TEST_F(RoutingTest, SendMessageActsOnlyInSinglePlay) {
    CMissionData data;
    data.SetMissionType(kMissionCooperative);
    world.SetupMission(&data);
    // In a cooperative mission SendMessage delivers nothing, while DeliverMessage with the same
    // record reaches all twelve members.
    world.SendMessage(0, 0, Order(12, 0x20, 0));
    EXPECT_EQ(Received(), "000000000000");
    world.DeliverMessage(0, 0, Order(12, 0x20, 0));
    EXPECT_EQ(Received(), "111111111111");

    data.SetMissionType(kMissionSingle);
    world.SetupMission(&data);
    // The counts are not cleared in between, so the single order to slot 0 of squad 0 raises only
    // the first digit, from 1 to 2.
    world.SendMessage(0, 0, Order(12, 0x01, 0));
    EXPECT_EQ(Received(), "211111111111");
}

TEST_F(RoutingTest, ReceivedRecordIsTheSentRecord) {
    CMessage message = Order(kMsgRoute, 0x02, 1);
    message.Issuer = kIssuerPlayer + 1;
    message.Param = 2;
    message.Route[1].Used = 1;
    message.Route[1].Position = CVector3(1.5f, 2.5f, 3.5f);
    world.DeliverMessage(1, 0, message);
    ASSERT_EQ(controllers[1][1]->orders.size(), 1u);
    // The whole record is compared, so the route entries and the issuer must arrive along with the
    // code. Destination 0x02 is the bit of slot 1, hence the recorder looked at.
    EXPECT_EQ(std::memcmp(&controllers[1][1]->orders[0], &message, sizeof(CMessage)), 0);
}

TEST_F(WorldTest, WaypointReachedDropsTheRoutePointOfPlayerSquadMembersOnly) {
    CSquad* player = AddSquad(kSquadSingle, 0);
    CSquad* other = AddSquad(7, 1);
    // The player controller has to be in place before SetupMission, which looks for the player's
    // squad among the controllers.
    player->GetMember(0)->AttachController(new RecordingController(&world, kControllerPlayer));
    world.SetupMission(nullptr);
    ASSERT_EQ(world.GetPlayerSquad(), player);

    ConsoleSystem console(&world, "");
    MapMode map(&world, &console);
    world.SetMapMode(&map);
    RoutePoint points[3];
    for (int32_t slot : {1, 2}) {
        map.GetRoutes()->SetRoute(slot, 3, points);
    }

    // Both squads have a member in slot 1, so the slot number alone must not decide: the other
    // squad's member leaves the route at 3 points, the player's own member takes it to 2.
    world.OnWaypointReached(other->GetMember(1));
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 3);
    world.OnWaypointReached(player->GetMember(1));
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 2);
    world.OnWaypointReachedAt(0, 2);
    EXPECT_EQ(map.GetRoutes()->GetCount(2), 2);
    // There is no squad 5 and no slot 7. Both calls must pass without touching a route.
    world.OnWaypointReachedAt(5, 2);
    world.OnWaypointReachedAt(0, 7);
    EXPECT_EQ(map.GetRoutes()->GetCount(2), 2);
}

// Squad order alone does not decide. The first squad has a player controller but is of type 7, so
// it is passed over. In the second, slot 0 is skipped because its controller is an AI, and slot 2
// wins over slot 3 because it comes first.
TEST_F(WorldTest, PlayerIsTheFirstPlayerControllerInAPlayerSquad) {
    CSquad* computer = AddSquad(7, 0);
    computer->GetMember(0)->AttachController(new RecordingController(&world, kControllerPlayer));
    CSquad* fox = AddSquad(kSquadNetFox, 1);
    fox->GetMember(0)->AttachController(new RecordingController(&world, kControllerAi));
    fox->GetMember(2)->AttachController(new RecordingController(&world, kControllerPlayer));
    fox->GetMember(3)->AttachController(new RecordingController(&world, kControllerPlayer));
    FakeUnit* unit = AddUnit(fox->GetMember(2), 1);

    world.SetupMission(nullptr);
    EXPECT_EQ(world.GetPlayerSquad(), fox);
    EXPECT_EQ(world.GetPlayerMember(), fox->GetMember(2));
    EXPECT_EQ(world.GetPlayerUnit(), unit);
    EXPECT_EQ(world.GetPlayerSlot(), 2);
    EXPECT_EQ(world.GetPlayerSquadIndex(), 1);
    EXPECT_EQ(world.GetPlayerCountry(), 1);
}

}  // namespace
