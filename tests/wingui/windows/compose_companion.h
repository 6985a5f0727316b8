#pragma once
// What the tests of the compose window's companions share: a compose
// frame of the test's own (a body field and a row for script buttons),
// bound to a composition as the compose window binds itself, on the
// frames' fixture with the windows' own front end (message boxes and
// questions reach the fake window system).

#include <string>

#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "wingui/frames/guiapi_fixture.h"
#include "wingui/frames/pager.h"
#include "wingui/items/edit.h"
#include "wingui/items/winedit.h"
#include "wingui/windows/windows.h"

class TestComposeFrame : public OPagerFrame {
public:
    explicit TestComposeFrame(bool read_only_body) : OPagerFrame(FT_COMPOSE, 25), read_only_(read_only_body) {
        caption = "Compose";
    }
    void BuildPanes() override {
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        pane_parent = new ORowColumn(root_pane, RC_VERTICAL);
        buttons = new ORowColumn(pane_parent, 0);
        text_pane = new OWinEdit(pane_parent, ES_MULTILINE | (read_only_ ? ES_READONLY : 0), 0, 0);
    }
    [[nodiscard]] bool OwnsFrameType(int t) const override {
        // As the compose window: the search frame (27) is no child of it.
        return (t >= 2 && t <= 6) || t == 8 || t == 35;
    }
    ORowColumn* buttons = nullptr;

private:
    bool read_only_;
};

class ComposeCompanionTest : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        windows_install();
    }
    // A compose frame shown with a new composition, current.
    TestComposeFrame& Compose(bool read_only_body = false) {
        EXPECT_EQ(new_composition(), 0);
        comp = comp_current();
        auto* f = new TestComposeFrame(read_only_body);
        comp->window = static_cast<OFrame*>(f);
        f->Show();
        f->MakeCurrent();
        return *f;
    }
    void Pump() {
        while (fake.pump()) {
        }
    }
    void Click(NativeWnd w) {
        fake.post_click(w);
        Pump();
    }

    Composition* comp = nullptr;
};
