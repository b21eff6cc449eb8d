// The live values of system variables, read from the simulated desktop.
#include <gtest/gtest.h>

#include <set>

#include "PackageFixture.h"
#include "expr/SystemState.h"
#include "expr/SystemValues.h"
#include "platform/sim/SimPlatform.h"

using namespace vz;

namespace {

// The fixture gives each test a simulated platform rooted in a temporary directory with a fixed
// seed. SetUp sets the proxy before StartSystemState so that start-up picks it up.
class ModelSystemValues : public ::testing::Test {
protected:
    void SetUp() override {
        sim_.System().SetProxy({"proxy.example", "3128"});
        StartSystemState(state_, sim_.Get());
    }

    // Read builds a throwaway class 2 (system) variable of the given type pointing at state_, so
    // AsInteger returns the live value, not a stored one.
    int32_t Read(int32_t type) {
        TZunaVariable v;
        v.VariableClass = 2;
        v.SystemType = type;
        v.State = &state_;
        return v.AsInteger();
    }
    // ReadText does the same with a text value kind, so the live value comes back in text form.
    std::string ReadText(int32_t type) {
        TZunaVariable v;
        v.VariableClass = 2;
        v.ValueKind = kValueText;
        v.SystemType = type;
        v.State = &state_;
        return v.AsText();
    }
    // Add puts a foreign window titled "other" on the simulated desktop and returns the id the
    // desktop assigns.
    WindowId Add(Rect rect, bool visible = true, bool minimized = false) {
        DesktopWindow w;
        w.title = "other";
        w.rect = rect;
        w.visible = visible;
        w.minimized = minimized;
        return sim_.Desktop().AddWindow(w);
    }

    static sim::SimOptions Options(const std::string& root) {
        sim::SimOptions options;
        options.root = root;
        options.seed = 7;
        return options;
    }

    // Members are constructed in declaration order, so root_ exists before sim_ is built from its
    // path.
    vz::test::TempDir root_;
    sim::SimPlatform sim_{Options(root_.Path().string())};
    SystemState state_;
};

}  // namespace

TEST_F(ModelSystemValues, MachineValuesComeFromThePlatform) {
    sim_.Desktop().SetScreen(1280, 1024);
    sim_.Desktop().SetWorkAreaBottom(990);
    sim_.Desktop().MoveCursor({33, 44});
    LocalDateTime start;
    start.year = 2024;
    start.month = 2;
    start.day = 29;
    start.hour = 23;
    start.minute = 59;
    start.second = 58;
    start.dayOfWeek = 5;
    // The clock's start time is set after SetUp has started the state, yet the reads below see it,
    // so date and time are fetched on each read.
    sim_.Clock().SetStartTime(start);
    EXPECT_EQ(Read(kSysScreenWidth), 1280);
    EXPECT_EQ(Read(kSysScreenHeight), 1024);
    EXPECT_EQ(Read(kSysTaskbarTop), 990);
    EXPECT_EQ(Read(kSysScreenMouseX), 33);
    EXPECT_EQ(Read(kSysScreenMouseY), 44);
    EXPECT_EQ(Read(kSysYear), 2024);
    EXPECT_EQ(Read(kSysMonth), 2);
    EXPECT_EQ(Read(kSysDay), 29);
    EXPECT_EQ(Read(kSysHour), 23);
    EXPECT_EQ(Read(kSysMinute), 59);
    EXPECT_EQ(Read(kSysSecond), 58);
    EXPECT_EQ(Read(kSysDayOfWeek), 5);
    // The connection flag is also read live: it is 1 by default and 0 right after
    // SetConnected(false).
    EXPECT_EQ(Read(kSysConnected), 1);
    sim_.System().SetConnected(false);
    EXPECT_EQ(Read(kSysConnected), 0);
    // The proxy was read once at start; assigning changes it for everyone.
    EXPECT_EQ(ReadText(kSysProxy), "proxy.example");
    EXPECT_EQ(ReadText(kSysProxyPort), "3128");
}

// Each of 200 reads must fall in 0 to 65534, and more than 150 distinct values rule out a value
// that is read once and reused.
TEST_F(ModelSystemValues, RandomNumbersAreFreshOnEveryRead) {
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        int32_t r = Read(kSysRandom);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 65534);
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 150u);
}

// Windows added later stack higher, so the order is own, hidden, below. Own is foreground but is
// listed in OwnWindows, and hidden is invisible, so the walk down settles on below. The -5 entry
// matches no window.
TEST_F(ModelSystemValues, ActiveWindowSkipsThePlayersOwn) {
    WindowId below = Add({100, 200, 300, 400});
    WindowId hidden = Add({1, 2, 3, 4}, false);
    WindowId own = Add({0, 0, 50, 50});
    sim_.Desktop().SetForeground(own);
    state_.OwnWindows = {-5, static_cast<int64_t>(own)};
    EXPECT_EQ(Read(kSysActiveWindowId), static_cast<int32_t>(below));
    EXPECT_EQ(Read(kSysActiveLeft), 100);
    EXPECT_EQ(Read(kSysActiveTop), 200);
    EXPECT_EQ(Read(kSysActiveRight), 300);
    EXPECT_EQ(Read(kSysActiveBottom), 400);
    (void)hidden;

    // With another program in front, that one is active.
    sim_.Desktop().SetForeground(below);
    // Once nothing is listed as the player's own, the foreground window itself is reported.
    state_.OwnWindows.clear();
    EXPECT_EQ(Read(kSysActiveWindowId), static_cast<int32_t>(below));
}

// For a window covering exactly the work area, top and bottom report the band between the work
// area's bottom and the screen's bottom, while left and right stay the window's own.
TEST_F(ModelSystemValues, MaximisedAndMinimisedWindows) {
    sim_.Desktop().SetScreen(1024, 768);
    sim_.Desktop().SetWorkArea({0, 0, 1024, 728});
    WindowId maximised = Add({0, 0, 1024, 728});
    sim_.Desktop().SetForeground(maximised);
    EXPECT_EQ(Read(kSysActiveTop), 728) << "the work area's bottom";
    EXPECT_EQ(Read(kSysActiveBottom), 768) << "the screen height";
    EXPECT_EQ(Read(kSysActiveLeft), 0);
    EXPECT_EQ(Read(kSysActiveRight), 1024);

    // A minimised foreground window yields 0 for its id and its coordinates, not the far-off rect
    // it holds.
    WindowId minimised = Add({-32000, -32000, -31800, -31900}, true, true);
    sim_.Desktop().SetForeground(minimised);
    EXPECT_EQ(Read(kSysActiveWindowId), 0);
    EXPECT_EQ(Read(kSysActiveTop), 0);
    EXPECT_EQ(Read(kSysActiveRight), 0);
}

// Assigning the window-state variable minimises or restores the simulated application, and reading
// it back reflects the application's current state.
TEST_F(ModelSystemValues, WindowStateMinimisesAndRestoresTheApplication) {
    TZunaVariable state;
    state.VariableClass = 2;
    state.SystemType = kSysWindowState;
    state.State = &state_;
    state.Assign(std::string("1"));
    EXPECT_TRUE(sim_.Application().IsMinimized());
    EXPECT_EQ(state.AsInteger(), 1);
    state.Assign(std::string("0"));
    EXPECT_FALSE(sim_.Application().IsMinimized());
    EXPECT_EQ(state.AsInteger(), 0);
}
