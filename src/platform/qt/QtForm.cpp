/*
 * Builds package forms from Qt widgets: QtFormWindow is a top-level TopWidget holding a
 * BackgroundWidget for colour, picture and mouse, and QtFormControl wraps one Qt widget per
 * control kind as a child of that top widget, raised above the background. User actions reach the
 * owner through the public callbacks (onClick, onChange, onMousePress and the rest), each guarded
 * by a shared alive_ flag so a callback that destroys its own form or control leads to no later
 * call into the freed object. Owner-made changes set quiet_ around the Qt calls so they raise no
 * change events. Flags, size and shape mask are reapplied together when border, icons or on-top
 * state change.
 */
#include "platform/qt/QtForm.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/qt/QtScreenCover.h"
#include "platform/qt/QtText.h"

namespace vz::qt {

namespace {

// Reads the Image's pixels as 32-bit ARGB rows of Width*4 bytes and copies them, so the returned
// QImage owns its buffer and the Image may go afterwards.
QImage ToQImage(const Image& img) {
    if (img.IsEmpty()) return {};
    QImage q(reinterpret_cast<const uchar*>(img.Pixels().data()), img.Width(), img.Height(), img.Width() * 4,
             QImage::Format_ARGB32);
    return q.copy();
}

// Only the three colour bytes are read; the top byte is dropped, so 0x80FF8000 gives the opaque
// colour (255, 128, 0).
QColor ToQColor(Argb c) {
    return QColor::fromRgb(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

// Qt takes width and height rather than right and bottom edges; a rectangle whose right lies left
// of its left gives width 0, not a negative one.
QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
}

// Cursor codes as packages store them.
Qt::CursorShape CursorOf(int16_t code) {
    // Any code not listed, including 0 and every positive code, falls back to the arrow; several
    // codes share one Qt shape.
    switch (code) {
        case -3: return Qt::CrossCursor;
        case -4: return Qt::IBeamCursor;
        case -6: return Qt::SizeBDiagCursor;
        case -7: return Qt::SizeVerCursor;
        case -8: return Qt::SizeFDiagCursor;
        case -9: return Qt::SizeHorCursor;
        case -10: return Qt::UpArrowCursor;
        case -11:
        case -17: return Qt::WaitCursor;
        case -12:
        case -16: return Qt::DragMoveCursor;
        case -13:
        case -18: return Qt::ForbiddenCursor;
        case -14: return Qt::SplitHCursor;
        case -15: return Qt::SplitVCursor;
        case -19: return Qt::BusyCursor;
        case -20: return Qt::WhatsThisCursor;
        case -21: return Qt::PointingHandCursor;
        case -22: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

QFont ToQFont(const FormFont& f) {
    QFont font(FromCp1252(f.name));
    // A negative height is the character height in pixels, taken as it is: -13 gives 13 pixels.
    if (f.height < 0) {
        font.setPixelSize(-f.height);
    } else if (f.height > 0) {
        // A positive height counts the cell, internal leading included.
        font.setPixelSize(std::max(1, f.height * 4 / 5));
    } else {
        // With no height the point size is used, never below 1.
        font.setPointSize(std::max(1, f.size));
    }
    // Each style bit is tested on its own, so a bold italic style sets both.
    font.setBold(f.style & kBold);
    font.setItalic(f.style & kItalic);
    font.setUnderline(f.style & kUnderline);
    font.setStrikeOut(f.style & kStrikeOut);
    return font;
}

// Reports a click (press and release inside) of a widget that has no click
// signal of its own.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}
    // Only a left-button release inside the widget's rectangle counts; where the press happened is
    // not checked.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            auto* w = qobject_cast<QWidget*>(watched);
            if (me->button() == Qt::LeftButton && w && w->rect().contains(me->position().toPoint())) onClick_();
        }
        // Returning false lets the watched widget still handle every event itself.
        return false;
    }

private:
    std::function<void()> onClick_;
};

// The three-picture button.
class PictureButtonWidget : public QWidget {
public:
    explicit PictureButtonWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
    // Indexed by the face's numeric value; SetFaces fills them as idle, hover and pressed.
    QImage faces[3];
    PictureButtonFace face = PictureButtonFace::Idle;
    bool hovering = false;
    bool pressed = false;
    // onFace is told each time the face may have changed, onClick at each left-button release
    // inside the button.
    std::function<void()> onFace;
    std::function<void()> onClick;

    void Show(PictureButtonFace f) {
        face = f;
        update();
        // onFace runs after the face is stored, so an owner reading Face() from it sees the new
        // face.
        if (onFace) onFace();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QImage& img = faces[static_cast<int>(face)];
        if (!img.isNull()) p.drawImage(0, 0, img);
    }
    void enterEvent(QEnterEvent*) override {
        hovering = true;
        // Coming back over the button while the left button is still held shows the pressed face
        // again.
        Show(pressed ? PictureButtonFace::Pressed : PictureButtonFace::Hover);
    }
    void leaveEvent(QEvent*) override {
        hovering = false;
        Show(PictureButtonFace::Idle);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        pressed = true;
        // A press while not over the button leaves the face as it is but still tells onFace.
        if (hovering) {
            Show(PictureButtonFace::Pressed);
        } else if (onFace) {
            onFace();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // The release over the button is its click; the face follows after.
        if (rect().contains(e->position().toPoint()) && onClick) onClick();
        pressed = false;
        if (hovering) {
            Show(PictureButtonFace::Hover);
        } else if (onFace) {
            onFace();
        }
    }
};

// The form's client area: colour, picture, and the mouse on them.
class BackgroundWidget : public QWidget {
public:
    explicit BackgroundWidget(QWidget* parent) : QWidget(parent) {}
    QImage picture;
    // Light grey until the form's SetColor sets another colour.
    QColor color = Qt::lightGray;
    // onPress and onMove get every press and move, onClick only a left release inside, onMenu the
    // screen point of a context-menu request.
    std::function<void(const MouseEvent&)> onPress, onMove;
    std::function<void()> onClick;
    std::function<void(Point)> onMenu;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color);
        // The picture is drawn unscaled at the top-left corner over the colour: a smaller one
        // leaves the colour showing, a larger one is clipped.
        if (!picture.isNull()) p.drawImage(0, 0, picture);
    }
    static MouseEvent Convert(QMouseEvent* e) {
        MouseEvent m;
        // On a move no button causes the event, so button is None while held still lists every
        // button down.
        m.button = e->button() == Qt::LeftButton    ? MouseButton::Left
                   : e->button() == Qt::RightButton ? MouseButton::Right
                   : e->button() == Qt::MiddleButton ? MouseButton::Middle
                                                     : MouseButton::None;
        // e.g. with the left and right buttons down, held is kLeftHeld | kRightHeld.
        m.held = uint8_t((e->buttons() & Qt::LeftButton ? kLeftHeld : 0) |
                         (e->buttons() & Qt::RightButton ? kRightHeld : 0) |
                         (e->buttons() & Qt::MiddleButton ? kMiddleHeld : 0));
        QPoint l = e->position().toPoint();
        QPoint g = e->globalPosition().toPoint();
        m.local = {l.x(), l.y()};
        m.screen = {g.x(), g.y()};
        return m;
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (onPress) onPress(Convert(e));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (onMove) onMove(Convert(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        // The global position is passed, so the owner can open a popup menu at that point
        // directly.
        if (onMenu) onMenu({e->globalPos().x(), e->globalPos().y()});
    }
};

class TopWidget : public QWidget {
public:
    // Closing never deletes the window; its owner deletes it through deleteLater.
    TopWidget() : QWidget(nullptr) { setAttribute(Qt::WA_DeleteOnClose, false); }
    std::function<void()> onClose;
    bool closingByOwner = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        // A close that the owner starts during teardown goes through unchanged.
        if (closingByOwner) return;
        // The owner decides: it hides the window (and runs its scripts).
        e->ignore();
        if (onClose) onClose();
    }
};

class QtFormWindow;

class QtFormControl : public IFormControl {
public:
    // The widget is a child of the form's top widget, hidden until SetVisible, and raised above
    // the background, which Fix lowers.
    QtFormControl(QWidget* parent, ControlKind kind, const std::string& name) : kind_(kind) {
        Make(parent);
        widget_->setObjectName(FromCp1252(name));
        widget_->hide();
        widget_->raise();
    }
    ~QtFormControl() override {
        // A control may go from inside one of its own events (a script
        // closing the form): its widget goes once the event is over, and
        // no event of it reaches this object any more.
        *alive_ = false;
        delete animation_;
        if (widget_) {
            widget_->hide();
            widget_->deleteLater();
        }
    }

    ControlKind Kind() const override { return kind_; }
    void SetName(const std::string& name) override {
        // widget_ is a QPointer: it turns null once Qt deletes the widget, e.g. with its window,
        // and each setter then only records or returns.
        if (widget_) widget_->setObjectName(FromCp1252(name));
    }
    void SetBounds(const Rect& r) override {
        // Bounds are recorded even without a widget, so Bounds() returns what was last set.
        bounds_ = r;
        if (widget_) widget_->setGeometry(ToQRect(r));
    }
    Rect Bounds() const override { return bounds_; }
    void SetVisible(bool on) override {
        if (widget_) widget_->setVisible(on);
        // Visible and enabled are read back from these fields, not from the widget, so a control
        // set visible on a hidden form still reports visible.
        visible_ = on;
    }
    bool IsVisible() const override { return visible_; }
    void SetEnabled(bool on) override {
        if (widget_) widget_->setEnabled(on);
        enabled_ = on;
    }
    bool IsEnabled() const override { return enabled_; }
    void SetCursor(int16_t cursor) override {
        if (widget_) widget_->setCursor(CursorOf(cursor));
    }
    void SetFont(const FormFont& f) override {
        if (!widget_) return;
        widget_->setFont(ToQFont(f));
        // The font colour goes to three text roles so labels and check boxes (WindowText), edits
        // and memos (Text) and push buttons (ButtonText) all take it.
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::WindowText, ToQColor(f.color));
        pal.setColor(QPalette::Text, ToQColor(f.color));
        pal.setColor(QPalette::ButtonText, ToQColor(f.color));
        widget_->setPalette(pal);
    }
    void SetColor(Argb color) override {
        // Only a radio group takes a colour of its own; for other kinds this does nothing.
        if (kind_ != ControlKind::RadioGroup || !widget_) return;
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Window, ToQColor(color));
        // Without auto fill the group box would not paint its Window colour.
        widget_->setAutoFillBackground(true);
        widget_->setPalette(pal);
    }

    void SetText(const std::string& text) override {
        QString t = FromCp1252(text);
        // quiet_ around the setters stops the edit's and memo's textChanged from reaching
        // onChange.
        quiet_ = true;
        switch (kind_) {
            case ControlKind::Label: static_cast<QLabel*>(widget_.data())->setText(t); break;
            case ControlKind::Edit: static_cast<QLineEdit*>(widget_.data())->setText(t); break;
            case ControlKind::Button: static_cast<QPushButton*>(widget_.data())->setText(t); break;
            // The combo box is editable, so the text goes into its edit line and need not be one
            // of its items.
            case ControlKind::ComboBox: static_cast<QComboBox*>(widget_.data())->setEditText(t); break;
            case ControlKind::RadioGroup: static_cast<QGroupBox*>(widget_.data())->setTitle(t); break;
            case ControlKind::CheckBox: static_cast<QCheckBox*>(widget_.data())->setText(t); break;
            case ControlKind::Memo: static_cast<QPlainTextEdit*>(widget_.data())->setPlainText(t); break;
            default: break;
        }
        quiet_ = false;
    }
    std::string Text() const override {
        if (!widget_) return {};
        switch (kind_) {
            case ControlKind::Label: return ToCp1252(static_cast<QLabel*>(widget_.data())->text());
            case ControlKind::Edit: return ToCp1252(static_cast<QLineEdit*>(widget_.data())->text());
            case ControlKind::Button: return ToCp1252(static_cast<QPushButton*>(widget_.data())->text());
            // currentText of an editable combo box is what is typed there, which may match no
            // item.
            case ControlKind::ComboBox: return ToCp1252(static_cast<QComboBox*>(widget_.data())->currentText());
            case ControlKind::RadioGroup: return ToCp1252(static_cast<QGroupBox*>(widget_.data())->title());
            case ControlKind::CheckBox: return ToCp1252(static_cast<QCheckBox*>(widget_.data())->text());
            case ControlKind::Memo: {
                // Lines go back with the line breaks packages use.
                QString t = static_cast<QPlainTextEdit*>(widget_.data())->toPlainText();
                // e.g. two lines "a" and "b" come back as "a\r\nb".
                t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
                return ToCp1252(t);
            }
            default: return {};
        }
    }
    void SetPasswordMode(bool on) override {
        // Only edits have a password mode; other kinds ignore this.
        if (kind_ == ControlKind::Edit && widget_)
            static_cast<QLineEdit*>(widget_.data())->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    }

    void SetItems(const std::vector<std::string>& items) override {
        if (!widget_) return;
        quiet_ = true;
        if (kind_ == ControlKind::ComboBox) {
            auto* c = static_cast<QComboBox*>(widget_.data());
            c->clear();
            for (const auto& i : items) c->addItem(FromCp1252(i));
            // After a refill no item is selected, so ItemIndex reads -1 until the user or
            // SetItemIndex picks one.
            c->setCurrentIndex(-1);
        } else if (kind_ == ControlKind::ListBox) {
            auto* l = static_cast<QListWidget*>(widget_.data());
            l->clear();
            for (const auto& i : items) l->addItem(FromCp1252(i));
            l->setCurrentRow(-1);
        } else if (kind_ == ControlKind::RadioGroup) {
            // The old radio buttons are deleted before the new ones are added; each new button's
            // id is its item position from 0, which ItemIndex and SetItemIndex use.
            for (QAbstractButton* b : group_->buttons()) delete b;
            int id = 0;
            for (const auto& i : items) {
                auto* rb = new QRadioButton(FromCp1252(i), widget_);
                widget_->layout()->addWidget(rb);
                group_->addButton(rb, id++);
            }
        }
        quiet_ = false;
    }
    void SetItemIndex(int32_t index) override {
        if (!widget_) return;
        quiet_ = true;
        if (kind_ == ControlKind::ComboBox) {
            auto* c = static_cast<QComboBox*>(widget_.data());
            // An index at or past the end selects nothing: with 3 items, index 5 gives -1;
            // negative indexes go to Qt as they are.
            c->setCurrentIndex(index < c->count() ? index : -1);
        } else if (kind_ == ControlKind::ListBox) {
            auto* l = static_cast<QListWidget*>(widget_.data());
            l->setCurrentRow(index < l->count() ? index : -1);
        } else if (kind_ == ControlKind::RadioGroup) {
            // Clearing needs a group that allows no checked button for a moment.
            group_->setExclusive(false);
            // An index matching no id, such as -1, leaves every button unchecked.
            for (QAbstractButton* b : group_->buttons()) b->setChecked(group_->id(b) == index);
            group_->setExclusive(true);
        }
        quiet_ = false;
    }
    int32_t ItemIndex() const override {
        if (!widget_) return -1;
        if (kind_ == ControlKind::ComboBox) return static_cast<QComboBox*>(widget_.data())->currentIndex();
        if (kind_ == ControlKind::ListBox) return static_cast<QListWidget*>(widget_.data())->currentRow();
        // checkedId is -1 while no button is checked.
        if (kind_ == ControlKind::RadioGroup) return group_->checkedId();
        return -1;
    }
    void SetChecked(bool on) override {
        if (kind_ == ControlKind::CheckBox && widget_) static_cast<QCheckBox*>(widget_.data())->setChecked(on);
    }
    bool IsChecked() const override {
        // Always false for any kind but a check box.
        return kind_ == ControlKind::CheckBox && widget_ && static_cast<QCheckBox*>(widget_.data())->isChecked();
    }

    void SetPicture(const Image& picture) override {
        if (kind_ != ControlKind::Image || !widget_) return;
        // A still picture replaces any running animation.
        StopAnimation();
        static_cast<QLabel*>(widget_.data())->setPixmap(QPixmap::fromImage(ToQImage(picture)));
    }
    void SetAnimation(const std::vector<PictureFrame>& frames, int32_t loops) override {
        if (kind_ != ControlKind::Image || !widget_) return;
        StopAnimation();
        frames_.clear();
        // Each frame keeps its own delay in milliseconds next to its pixmap.
        for (const PictureFrame& f : frames) frames_.push_back({QPixmap::fromImage(ToQImage(f.image)), f.delayMs});
        if (frames_.empty()) {
            // An empty frame list clears the image and starts no timer.
            static_cast<QLabel*>(widget_.data())->clear();
            return;
        }
        loopsLeft_ = loops;
        frame_ = 0;
        static_cast<QLabel*>(widget_.data())->setPixmap(frames_[0].first);
        // A single frame is shown still, with no timer.
        if (frames_.size() < 2) return;
        // The timer has no parent; this object deletes it in StopAnimation and its destructor.
        // Being single-shot and restarted per frame, each frame shows for its own delay.
        animation_ = new QTimer();
        animation_->setSingleShot(true);
        QObject::connect(animation_, &QTimer::timeout, [this, alive = alive_] {
            if (*alive) NextFrame();
        });
        animation_->start(frames_[0].second);
    }
    void SetFaces(const Image& idle, const Image& hover, const Image& pressed) override {
        if (kind_ != ControlKind::PictureButton || !widget_) return;
        auto* b = static_cast<PictureButtonWidget*>(widget_.data());
        // The order here fixes the face indexes that paintEvent and Face() read.
        b->faces[0] = ToQImage(idle);
        b->faces[1] = ToQImage(hover);
        b->faces[2] = ToQImage(pressed);
        // The face goes back to idle without telling onFace.
        b->face = PictureButtonFace::Idle;
        b->update();
    }
    PictureButtonFace Face() const override {
        if (kind_ != ControlKind::PictureButton || !widget_) return PictureButtonFace::Idle;
        return static_cast<PictureButtonWidget*>(widget_.data())->face;
    }
    void SetBevel(BevelShape shape, BevelStyle style) override {
        if (kind_ != ControlKind::Bevel || !widget_) return;
        auto* f = static_cast<QFrame*>(widget_.data());
        QFrame::Shape s = QFrame::Panel;
        switch (shape) {
            case BevelShape::Box: s = QFrame::Panel; break;
            case BevelShape::Frame: s = QFrame::Box; break;
            case BevelShape::TopLine:
            // Top and bottom lines both become one horizontal line, left and right one vertical
            // line; where the line sits in the bounds is left to QFrame.
            case BevelShape::BottomLine: s = QFrame::HLine; break;
            case BevelShape::LeftLine:
            case BevelShape::RightLine: s = QFrame::VLine; break;
            case BevelShape::Spacer: s = QFrame::NoFrame; break;
        }
        f->setFrameShape(s);
        f->setFrameShadow(style == BevelStyle::Lowered ? QFrame::Sunken : QFrame::Raised);
    }
    void Open(const std::string& location) override {
        if (!widget_) return;
        // The location is kept as given and returned by Location() for every kind, even those that
        // show nothing.
        location_ = location;
        QString where = FromCp1252(location);
        if (kind_ == ControlKind::HtmlView) {
            auto* b = static_cast<QTextBrowser*>(widget_.data());
            // fromUserInput turns a plain path such as /tmp/a.html into a file URL, which
            // setSource then loads.
            QUrl url = QUrl::fromUserInput(where);
            if (url.isLocalFile()) {
                b->setSource(url);
            } else {
                // The view shows documents, not the web: it offers the address.
                b->setHtml(QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                               .arg(url.toString().toHtmlEscaped(), where.toHtmlEscaped()));
            }
        } else if (kind_ == ControlKind::Movie) {
            // Only the file name is shown, without its folder.
            static_cast<QLabel*>(widget_.data())
                ->setText(QStringLiteral("Movie: %1\n(movies cannot play on this desktop)")
                              .arg(QFileInfo(where).fileName()));
        }
    }
    std::string Location() const override { return location_; }

private:
    void Make(QWidget* parent) {
        switch (kind_) {
            case ControlKind::Label: {
                auto* l = new QLabel(parent);
                // A translucent background lets the form's colour and picture show around the
                // text.
                l->setAttribute(Qt::WA_TranslucentBackground);
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget_ = l;
                // QLabel has no click signal, so clicks come through a ClickFilter.
                ClickOn(l);
                break;
            }
            case ControlKind::Image: {
                auto* l = new QLabel(parent);
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget_ = l;
                ClickOn(l);
                break;
            }
            case ControlKind::Edit: {
                auto* e = new QLineEdit(parent);
                // textChanged fires on setText as well as on typing, hence the quiet_ check.
                QObject::connect(e, &QLineEdit::textChanged, [this, alive = alive_] {
                    if (*alive && !quiet_ && onChange) onChange();
                });
                widget_ = e;
                break;
            }
            case ControlKind::Button: {
                auto* b = new QPushButton(parent);
                QObject::connect(b, &QPushButton::clicked, [this, alive = alive_] {
                    if (*alive && onClick) onClick();
                });
                widget_ = b;
                break;
            }
            case ControlKind::ComboBox: {
                auto* c = new QComboBox(parent);
                // Editable, so SetText can put any text in it.
                c->setEditable(true);
                // activated fires when the user picks an item, not on setCurrentIndex.
                QObject::connect(c, &QComboBox::activated, [this, alive = alive_] {
                    if (*alive && onClick) onClick();
                });
                widget_ = c;
                break;
            }
            case ControlKind::RadioGroup: {
                auto* g = new QGroupBox(parent);
                // The layout belongs to the group box and stacks the radio buttons SetItems adds.
                new QVBoxLayout(g);
                // The button group is a child of the group box and goes with it.
                group_ = new QButtonGroup(g);
                QObject::connect(group_, &QButtonGroup::idClicked, [this, alive = alive_] {
                    if (*alive && !quiet_ && onClick) onClick();
                });
                widget_ = g;
                break;
            }
            case ControlKind::ListBox: {
                auto* l = new QListWidget(parent);
                // itemClicked reports clicks on an item only; a click on empty space raises
                // nothing.
                QObject::connect(l, &QListWidget::itemClicked, [this, alive = alive_] {
                    if (*alive && onClick) onClick();
                });
                widget_ = l;
                break;
            }
            case ControlKind::CheckBox: {
                auto* c = new QCheckBox(parent);
                QObject::connect(c, &QCheckBox::clicked, [this, alive = alive_] {
                    if (*alive && onClick) onClick();
                });
                widget_ = c;
                break;
            }
            case ControlKind::Memo: {
                auto* m = new QPlainTextEdit(parent);
                QObject::connect(m, &QPlainTextEdit::textChanged, [this, alive = alive_] {
                    if (*alive && !quiet_ && onChange) onChange();
                });
                widget_ = m;
                // Mouse clicks land on the viewport inside the frame, so the filter watches that.
                ClickOn(m->viewport());
                break;
            }
            case ControlKind::Bevel: {
                auto* f = new QFrame(parent);
                // Clicks pass through the bevel to whatever lies under it.
                f->setAttribute(Qt::WA_TransparentForMouseEvents);
                widget_ = f;
                break;
            }
            case ControlKind::PictureButton: {
                auto* b = new PictureButtonWidget(parent);
                b->onClick = [this, alive = alive_] {
                    if (*alive && onClick) onClick();
                };
                b->onFace = [this, alive = alive_] {
                    if (*alive && onFaceChange) onFaceChange();
                };
                widget_ = b;
                break;
            }
            case ControlKind::HtmlView: {
                auto* b = new QTextBrowser(parent);
                // Links in a shown document open in the desktop's browser instead of inside the
                // view.
                b->setOpenExternalLinks(true);
                widget_ = b;
                break;
            }
            case ControlKind::Movie: {
                auto* l = new QLabel(parent);
                l->setAlignment(Qt::AlignCenter);
                l->setWordWrap(true);
                l->setFrameShape(QFrame::Box);
                // A placeholder text until Open names a movie.
                l->setText(QStringLiteral("(movie)"));
                widget_ = l;
                break;
            }
        }
    }
    void ClickOn(QWidget* w) {
        // The filter is a child of the widget, so it goes when the widget goes.
        w->installEventFilter(new ClickFilter(w, [this, alive = alive_] {
            if (*alive && onClick) onClick();
        }));
    }
    void StopAnimation() {
        // Deleting a null pointer does nothing, so this is safe to call with no animation running.
        delete animation_;
        animation_ = nullptr;
    }
    void NextFrame() {
        if (!widget_ || frames_.empty()) return;
        size_t next = frame_ + 1;
        if (next >= frames_.size()) {
            // e.g. loops 2: the first pass ends with 2 left, drops to 1 and starts again; the
            // second pass stops on its last frame.
            if (loopsLeft_ == 1) return;  // the last pass ends on its last frame
            // A count of 0 or less is never lowered, so the animation repeats without end.
            if (loopsLeft_ > 1) --loopsLeft_;
            next = 0;
        }
        frame_ = next;
        static_cast<QLabel*>(widget_.data())->setPixmap(frames_[frame_].first);
        animation_->start(frames_[frame_].second);
    }

    ControlKind kind_;
    QPointer<QWidget> widget_;
    // Set only for radio groups; owned by the group box.
    QButtonGroup* group_ = nullptr;
    Rect bounds_;
    bool visible_ = false;
    bool enabled_ = true;
    bool quiet_ = false;  // changes made by the owner raise no events
    std::string location_;
    // Frame pixmaps with their delays in milliseconds.
    std::vector<std::pair<QPixmap, int>> frames_;
    size_t frame_ = 0;
    // Passes still to run, counted down at each wrap; 0 or less means without end.
    int32_t loopsLeft_ = 0;
    QTimer* animation_ = nullptr;
    // Shared with every callback this object gives Qt, which checks it before touching this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QtFormWindow : public IFormWindow {
public:
    // The top widget has no parent, making it a window; the background is its child and sized by
    // Fix.
    QtFormWindow() {
        top_ = new TopWidget();
        background_ = new BackgroundWidget(top_);
        top_->onClose = [this, alive = alive_] {
            if (*alive && onCloseRequest) onCloseRequest();
        };
        background_->onPress = [this, alive = alive_](const MouseEvent& e) {
            if (*alive && onMousePress) onMousePress(e);
        };
        background_->onMove = [this, alive = alive_](const MouseEvent& e) {
            if (*alive && onMouseMove) onMouseMove(e);
        };
        background_->onClick = [this, alive = alive_] {
            if (*alive && onBackgroundClick) onBackgroundClick();
        };
        background_->onMenu = [this, alive = alive_](Point p) {
            if (*alive && onContextMenu) onContextMenu(p);
        };
        // Sets the initial window flags and, through Fix, the initial size.
        ApplyFlags();
    }
    ~QtFormWindow() override {
        // As with controls: the window may go from inside its own event.
        *alive_ = false;
        if (top_) {
            // Lets a close event during teardown pass rather than become a close request.
            top_->closingByOwner = true;
            top_->hide();
            top_->deleteLater();
        }
    }

    // winId creates the native window if it does not yet exist.
    WindowId Id() const override { return top_ ? WindowId(top_->winId()) : 0; }
    void SetCaption(const std::string& caption) override { top_->setWindowTitle(FromCp1252(caption)); }
    void SetColor(Argb color) override {
        background_->color = ToQColor(color);
        background_->update();
    }
    void SetBorder(FormBorder border) override {
        border_ = border;
        ApplyFlags();
    }
    FormBorder Border() const override { return border_; }
    void SetBorderIcons(uint8_t icons) override {
        icons_ = icons;
        ApplyFlags();
    }
    FormFrame Frame() const override {
        // A borderless or full-screen form has no frame.
        if (border_ == FormBorder::None || fullScreen_) return {};
        if (top_->isVisible()) {
            QRect f = top_->frameGeometry(), g = top_->geometry();
            // e.g. frame at (100, 50) and client at (104, 80) give a left of 4 and a top of 30.
            return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
        }
        // While hidden, the frame measured at the last Show; all zero before the first.
        return lastFrame_;
    }
    void Move(int32_t left, int32_t top) override {
        // pos_ is the outer corner, the same point Qt's move() places.
        pos_ = {left, top};
        top_->move(left, top);
    }
    void SetClientSize(int32_t width, int32_t height) override {
        // Negative sizes clamp to 0.
        clientW_ = std::max(0, width);
        clientH_ = std::max(0, height);
        Fix();
    }
    Rect Bounds() const override {
        if (fullScreen_ && top_->screen()) {
            QRect s = top_->screen()->geometry();
            // QRect's right and bottom are inclusive, so +1 gives exclusive edges: a 1920-wide
            // screen at 0 gives right 1920.
            return {s.left(), s.top(), s.right() + 1, s.bottom() + 1};
        }
        FormFrame f = Frame();
        // e.g. pos (100, 50), frame 4/30/4/4 and client 200 x 100 give (100, 50, 308, 184).
        return {pos_.x, pos_.y, pos_.x + f.left + clientW_ + f.right, pos_.y + f.top + clientH_ + f.bottom};
    }
    // In full screen the widget's real size, otherwise the stored client size.
    int32_t ClientWidth() const override { return fullScreen_ ? top_->width() : clientW_; }
    int32_t ClientHeight() const override { return fullScreen_ ? top_->height() : clientH_; }
    void SetStayOnTop(bool on) override {
        // An unchanged value skips ApplyFlags, which would re-show the native window.
        if (on == onTop_) return;
        onTop_ = on;
        ApplyFlags();
    }
    bool StaysOnTop() const override { return onTop_; }
    void SetFullScreen(bool on) override {
        fullScreen_ = on;
        // While hidden this only records the mode; Show applies it.
        if (top_->isVisible()) on ? top_->showFullScreen() : top_->showNormal();
    }
    bool IsFullScreen() const override { return fullScreen_; }
    void SetBackground(const Image& picture) override {
        background_->picture = ToQImage(picture);
        background_->update();
    }
    void SetRegion(const Region& region) override {
        // Kept so ApplyRegion can reapply it after new flags or a new show.
        region_ = region;
        ApplyRegion();
    }
    const Region& GetRegion() const override { return region_; }
    void Show(FormShowMode mode) override {
        // Modality is set before showing, as Qt applies it when a window is shown.
        top_->setWindowModality(mode == FormShowMode::Modal ? Qt::ApplicationModal : Qt::NonModal);
        if (fullScreen_) {
            top_->showFullScreen();
        } else {
            top_->move(pos_.x, pos_.y);
            top_->show();
        }
        // The shape is applied once the native window exists.
        ApplyRegion();
        BringToFront();
        if (mode == FormShowMode::Front) BringToFront();
        if (!fullScreen_ && border_ != FormBorder::None) {
            QRect f = top_->frameGeometry(), g = top_->geometry();
            // Stored so Frame() can answer while the form is hidden.
            lastFrame_ = {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
        }
    }
    void Hide() override {
        top_->hide();
        // Modality is cleared so a hidden modal form no longer blocks others; the next Show sets
        // it again.
        top_->setWindowModality(Qt::NonModal);
    }
    bool IsVisible() const override { return top_ && top_->isVisible(); }
    void BringToFront() override {
        top_->raise();
        top_->activateWindow();
    }
    std::unique_ptr<IFormControl> CreateControl(ControlKind kind, const std::string& name) override {
        return std::make_unique<QtFormControl>(top_, kind, name);
    }

private:
    void ApplyFlags() {
        bool wasVisible = top_->isVisible();
        // Sizeable and the other borders not listed keep a plain window with its full frame.
        Qt::WindowFlags f = Qt::Window;
        switch (border_) {
            case FormBorder::None: f |= Qt::FramelessWindowHint; break;
            case FormBorder::Tool:
            // Tool and Dialog replace the window type rather than adding to it.
            case FormBorder::SizeableTool: f = Qt::Tool; break;
            case FormBorder::Dialog: f = Qt::Dialog; break;
            default: break;
        }
        if (border_ != FormBorder::None) {
            // CustomizeWindowHint makes Qt show only the hints listed; the title and close button
            // are always given.
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            if (icons_ & kFormIconSystemMenu) f |= Qt::WindowSystemMenuHint;
            // A dialog never gets minimize or maximize buttons.
            if ((icons_ & kFormIconMinimize) && border_ != FormBorder::Dialog) f |= Qt::WindowMinimizeButtonHint;
            if ((icons_ & kFormIconMaximize) && border_ != FormBorder::Dialog) f |= Qt::WindowMaximizeButtonHint;
            if (icons_ & kFormIconHelp) f |= Qt::WindowContextHelpButtonHint;
        }
        if (onTop_) f |= Qt::WindowStaysOnTopHint;
        top_->setWindowFlags(f | AboveCoverFlags());
        // Size limits are reapplied on the newly flagged window.
        Fix();
        // New flags recreate the native window: it is hidden and unshaped.
        if (wasVisible) {
            top_->move(pos_.x, pos_.y);
            top_->show();
            ApplyRegion();
        }
    }
    void Fix() {
        // Only sizeable borders may be resized; other forms are fixed to the client size.
        bool sizeable = border_ == FormBorder::Sizeable || border_ == FormBorder::SizeableTool;
        if (sizeable) {
            top_->setMinimumSize(0, 0);
            top_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            top_->resize(clientW_, clientH_);
        } else {
            top_->setFixedSize(clientW_, clientH_);
        }
        // At least 1 x 1, following the client size, and lowered beneath the controls.
        background_->setGeometry(0, 0, std::max(clientW_, 1), std::max(clientH_, 1));
        background_->lower();
    }
    void ApplyRegion() {
        // A full region removes any shape, so the whole window shows.
        if (region_.IsFull()) {
            top_->clearMask();
            return;
        }
        QImage mask(std::max(clientW_, 1), std::max(clientH_, 1), QImage::Format_Mono);
        // A new mono image maps 0 to black and 1 to white, and a bitmap keeps
        // the black pixels: without this table the shape comes out inverted.
        mask.setColor(0, QColor(Qt::white).rgb());
        mask.setColor(1, QColor(Qt::black).rgb());
        mask.fill(0);
        for (const Span& s : region_.Spans()) {
            // Spans are clipped to the mask: a span on row 2 from -3 to 5 in a 4-wide mask sets x
            // 0 to 3.
            if (s.y < 0 || s.y >= mask.height()) continue;
            for (int x = std::max(0, s.left); x < std::min(s.right, mask.width()); ++x) mask.setPixel(x, s.y, 1);
        }
        // The mask is in client coordinates, matching the region's spans.
        top_->setMask(QBitmap::fromImage(mask));
    }

    QPointer<TopWidget> top_;
    BackgroundWidget* background_ = nullptr;
    FormBorder border_ = FormBorder::Sizeable;
    // By default a form has a system menu and minimize and maximize buttons.
    uint8_t icons_ = kFormIconSystemMenu | kFormIconMinimize | kFormIconMaximize;
    FormFrame lastFrame_{0, 0, 0, 0};
    Point pos_;
    int32_t clientW_ = 0;
    int32_t clientH_ = 0;
    bool onTop_ = false;
    bool fullScreen_ = false;
    Region region_ = Region::Full();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<IFormWindow> QtFormFactory::CreateForm(const std::string& name) {
    auto w = std::make_unique<QtFormWindow>();
    (void)name;
    return w;
}

}  // namespace vz::qt
