// Custom forms on the live X server: controls keep what the core gives them
// (texts in the package's code page included), user actions come back as
// events, and a control may go from inside its own click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "QtTestSupport.h"
#include "platform/qt/QtForm.h"
#include "platform/qt/QtSystem.h"
#include "platform/qt/QtX11.h"

namespace vz::qt {
namespace {

using test::Pump;
using test::WaitFor;

template <class W>
W* Widget(const char* name) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            if (auto* typed = qobject_cast<W*>(w)) return typed;
    return nullptr;
}

QWidget* TopLevel(const char* title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String(title) && w->isVisible()) return w;
    return nullptr;
}

class QtFormTest : public ::testing::Test {
protected:
    QtFormTest() : form_(factory_.CreateForm("test")) {
        form_->SetCaption("Form");
        form_->SetClientSize(300, 200);
        form_->Move(50, 60);
    }
    QtFormFactory factory_;
    std::unique_ptr<IFormWindow> form_;
};

TEST_F(QtFormTest, ControlsKeepTheirStateInThePackageCodePage) {
    auto edit = form_->CreateControl(ControlKind::Edit, "edit");
    edit->SetText("caf\xE9 \x80");  // Windows-1252: e acute and the euro sign
    EXPECT_EQ(edit->Text(), "caf\xE9 \x80");
    edit->SetPasswordMode(true);

    auto memo = form_->CreateControl(ControlKind::Memo, "memo");
    memo->SetText("one\r\ntwo");
    EXPECT_EQ(memo->Text(), "one\r\ntwo");

    auto combo = form_->CreateControl(ControlKind::ComboBox, "combo");
    combo->SetItems({"a", "b"});
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "b");
    combo->SetText("free");
    EXPECT_EQ(combo->Text(), "free");

    auto list = form_->CreateControl(ControlKind::ListBox, "list");
    list->SetItems({"x", "y", "z"});
    list->SetItemIndex(7);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(2);
    EXPECT_EQ(list->ItemIndex(), 2);

    auto radio = form_->CreateControl(ControlKind::RadioGroup, "radio");
    radio->SetItems({"r", "g"});
    radio->SetItemIndex(1);
    EXPECT_EQ(radio->ItemIndex(), 1);
    radio->SetItemIndex(-1);
    EXPECT_EQ(radio->ItemIndex(), -1);

    auto check = form_->CreateControl(ControlKind::CheckBox, "check");
    check->SetChecked(true);
    EXPECT_TRUE(check->IsChecked());

    auto bevel = form_->CreateControl(ControlKind::Bevel, "bevel");
    bevel->SetText("ignored");
    EXPECT_EQ(bevel->Text(), "");

    auto movie = form_->CreateControl(ControlKind::Movie, "movie");
    movie->Open("/tmp/x.swf");
    EXPECT_EQ(movie->Location(), "/tmp/x.swf");
}

TEST_F(QtFormTest, WindowShowsWhereItIsToldAndHides) {
    form_->SetBorder(FormBorder::None);
    EXPECT_EQ(form_->Frame(), FormFrame{});
    form_->Show(FormShowMode::Normal);
    ASSERT_TRUE(WaitFor([&] { return form_->IsVisible(); }));
    EXPECT_EQ(form_->Bounds(), (Rect{50, 60, 350, 260}));
    EXPECT_TRUE(WaitFor([] {
        QWidget* w = TopLevel("Form");
        return w && w->geometry() == QRect(50, 60, 300, 200);
    })) << "the server placed the form elsewhere";
    form_->SetStayOnTop(true);  // recreates the native window: it must stay shown
    EXPECT_TRUE(form_->StaysOnTop());
    EXPECT_TRUE(WaitFor([&] { return form_->IsVisible(); }));
    form_->Hide();
    EXPECT_FALSE(form_->IsVisible());
}

TEST_F(QtFormTest, TitleOnTheServerIsTheCaptionAlone) {
    // The program's title must not be added to its windows' titles: other
    // programs and the scripts' window queries read them as they are.
    QtApplication application;
    application.SetTitle("Bimbl\xE9");
    form_->SetCaption("Bimbl\xE9's settings");
    form_->Show(FormShowMode::Normal);
    ASSERT_TRUE(WaitFor([&] { return form_->IsVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return x11::Utf8Title(form_->Id()) == "Bimbl\u00e9's settings"; }))
        << "the server has \"" << x11::Utf8Title(form_->Id()) << "\"";
    form_->Hide();
}

TEST_F(QtFormTest, UserActionsComeBackAsEventsAndAControlMayGoInItsOwnClick) {
    auto button = form_->CreateControl(ControlKind::Button, "ok");
    auto edit = form_->CreateControl(ControlKind::Edit, "typed");
    auto check = form_->CreateControl(ControlKind::CheckBox, "tick");
    for (IFormControl* c : {button.get(), edit.get(), check.get()}) {
        c->SetBounds({10, 10, 100, 40});
        c->SetVisible(true);
    }
    int changes = 0, ticks = 0;
    edit->onChange = [&] { ++changes; };
    check->onClick = [&] { ++ticks; };
    button->onClick = [&] { button.reset(); };  // a script closing the form
    form_->Show(FormShowMode::Normal);
    ASSERT_TRUE(WaitFor([&] { return Widget<QPushButton>("ok") != nullptr; }));

    edit->SetText("quiet");  // the owner's own changes raise nothing
    EXPECT_EQ(changes, 0);
    Widget<QLineEdit>("typed")->insert("x");
    EXPECT_EQ(changes, 1);
    Widget<QCheckBox>("tick")->click();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(check->IsChecked());

    Widget<QPushButton>("ok")->click();
    EXPECT_EQ(button, nullptr);
    Pump(50);  // the widget goes once its event is over
    EXPECT_EQ(Widget<QPushButton>("ok"), nullptr);
}

}  // namespace
}  // namespace vz::qt
