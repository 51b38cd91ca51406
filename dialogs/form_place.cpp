#include "dialogs/form_place.h"

#include "engine/settings_store.h"
#include "engine/window_geometry.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pelimoor {

namespace {

// The frame a window manager draws around a top-level window; zero until the
// window is framed. The last frame seen on any form is the best guess for a
// form that is not framed yet.
QMargins lastFrameSeen;

QMargins frameOf(const QWidget *form) {
    if (const QWindow *window = form->windowHandle(); window && form->isVisible())
        return window->frameMargins();
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// False on the platforms without a window manager, where a window's frame is
// its client area and a window stands where it was put.
bool windowManagerFrames() {
    static const bool frames = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }();
    return frames;
}

bool framed(const QWidget *form) {
    const QWindow *window = form->windowHandle();
    return form->isVisible() && window && window->isExposed();
}

QMargins frameGuess(const QWidget *form) {
    if (form->isVisible() && !frameOf(form).isNull())
        lastFrameSeen = frameOf(form);
    return lastFrameSeen;
}

QSize clientFor(const QSize &outer, const QMargins &frame) {
    return QSize(std::max(1, outer.width() - frame.left() - frame.right()),
                 std::max(1, outer.height() - frame.top() - frame.bottom()));
}

// Pixels for a stored value; values far beyond any screen are cut so that
// they still convert (the place is then moved onto a screen).
int toPixels(double twips, double tpp) {
    constexpr double kLimit = 1e7;
    return twipsToPixels(std::clamp(twips, -kLimit, kLimit), tpp);
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

// A window that is placed or sized before the window manager has framed it
// ends up off by its frame: the manager puts the client area where the frame
// was meant to go, and the client takes the outer size. Once the frame is
// known, this puts the frame where restore() aimed and sizes the client area
// so that the frame has the outer size aimed at. It polls for a few seconds
// from the first exposure, since the frame arrives later than the show (and
// later than the exposure), corrects at most a few times (a window manager may keep a window
// where it wants it), and leaves a form alone that was moved or resized
// meanwhile. The place is confirmed in `record` by the window system's report
// of the frame where it was aimed (see FrameRecorder), by a look that finds
// the form moved or sized by someone else, and when the settling ends. A look
// that finds the form where it was aimed does not confirm it: Qt takes a
// requested geometry as the form's at once, before the window manager has
// answered, and may still fall back to a report that was on its way.
class FrameSettler : public QObject {
  public:
    // sized: the outer size is the stored one; otherwise only the place is settled.
    // before: the client size before restore() sized the form.
    FrameSettler(QWidget *form, QRect aimed, bool sized, QSize before, std::shared_ptr<FrameRecord> record)
        : QObject(form), form_(form), aimed_(aimed), sized_(sized), client_(form->size()), before_(before),
          record_(std::move(record)) {
        record_->confirmed = false;
        form->installEventFilter(this);
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        if (form->isVisible())
            start();
    }

  protected:
    // The first look is taken when the window is first exposed, which is as
    // soon as a window manager has framed it; later looks follow a timer.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == form_ && event->type() == QEvent::Show)
            start();
        else if (watched == form_ && event->type() == QEvent::Hide)
            timer_.stop();
        else if (watched == window_ && event->type() == QEvent::Expose && firstLook_)
            poll();
        return false;
    }

  private:
    static constexpr int kCorrections = 4;
    static constexpr qint64 kSettleMs = 3000;

    void start() {
        timer_.start();
        if (QWindow *window = form_->windowHandle(); window && window != window_) {
            window_ = window;
            window->installEventFilter(this);
        }
    }
    void poll() {
        if (!form_) {
            finish();
            return;
        }
        // The settling time counts from the frame: a window manager that is
        // slow to take the window over (a loaded machine) has not settled
        // anything yet, and a close meanwhile stores the place aimed at.
        if (!framed(form_))
            return;
        if (!clock_.isValid())
            clock_.start();
        if (clock_.elapsed() > kSettleMs || corrections_ >= kCorrections) {
            finish();
            return;
        }
        if (form_->isMaximized() || form_->isMinimized() || form_->isFullScreen()) {
            finish();
            return;
        }
        const QMargins margins = frameOf(form_);
        if (margins.isNull()) {
            // Exposed without a frame. Where no window manager frames windows
            // the geometry is the window's own; under one, the frame is still
            // on its way and nothing measured now is the window's place.
            if (!windowManagerFrames())
                confirm();
            return;
        }
        lastFrameSeen = margins;
        if (firstLook_ || (sized_ && form_->size() == before_ && before_ != client_)) {
            // The first frame the window manager gives is its own doing, not
            // the user's: a manager that was still taking the window over
            // when it was placed may have dropped the request. Ask again.
            firstLook_ = false;
            if (settled())
                return; // confirmed by the window system's report

            ++corrections_;
            record_->confirmed = false;
            if (sized_) {
                client_ = clientFor(aimed_.size(), margins);
                form_->resize(client_);
            }
            form_->move(aimed_.topLeft());
            return;
        }
        // Until the size asked for has arrived the geometry is still moving
        // (or the form was resized meanwhile): nothing to judge.
        if (form_->size() != client_)
            return;
        if (settled()) {
            if (record_->confirmed)
                finish();
            return;
        }
        const QRect frame = form_->frameGeometry();
        bool corrected = false;
        if (sized_ && frame.size() != aimed_.size()) {
            corrected = true;
            client_ = clientFor(aimed_.size(), margins);
            form_->resize(client_);
        }
        // Only the misplacement described above is corrected: the client area
        // where the frame should be. A form moved meanwhile stays where it is.
        if (frame.topLeft() != aimed_.topLeft() && form_->geometry().topLeft() == aimed_.topLeft()) {
            corrected = true;
            form_->move(aimed_.topLeft());
        }
        if (corrected) {
            ++corrections_;
            record_->confirmed = false;
        } else {
            confirm(); // moved or sized by someone else: that is its place now
        }
    }
    bool settled() const {
        const QRect frame = form_->frameGeometry();
        return frame.topLeft() == aimed_.topLeft() &&
               (!sized_ || (frame.size() == aimed_.size() && form_->size() == client_));
    }
    void confirm() { record_->confirmed = true; }
    // After the settling the geometry Qt reports is the window's, wherever
    // the window manager keeps it.
    void finish() {
        confirm();
        timer_.stop();
        if (form_)
            form_->removeEventFilter(this);
        if (window_)
            window_->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> form_;
    QPointer<QWindow> window_;
    QRect aimed_;
    bool sized_;
    QSize client_; // as last set here or by restore()
    QSize before_;
    std::shared_ptr<FrameRecord> record_;
    bool firstLook_ = true;
    int corrections_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Keeps the frame of a form while it is on screen and framed, and confirms
// the place when the window system reports the frame where it was aimed.
// Only its reports count: the form's own geometry takes a move or resize the
// program asked for at once, before the window manager has carried it out,
// and a report still on its way may then put it back for a while.
class FrameRecorder : public QObject {
  public:
    FrameRecorder(QWidget *form, std::shared_ptr<FrameRecord> record)
        : QObject(form), form_(form), record_(std::move(record)) {
        form->installEventFilter(this);
        watchWindow();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (watched == window_ && event->spontaneous() && (type == QEvent::Move || type == QEvent::Resize)) {
            reported(event);
            return false;
        }
        if (watched != form_)
            return false;
        if (type == QEvent::Show)
            watchWindow();
        // Moves and resizes on screen; and the hide itself, which comes before
        // the window manager hands the window back without its frame.
        if (((type == QEvent::Move || type == QEvent::Resize) && framed(form_)) ||
            (type == QEvent::Hide && form_->windowHandle()))
            record_->frame = form_->frameGeometry();
        return false;
    }

  private:
    // The window's move and resize events that come from the window system
    // carry the client area it reports; each report brings a move, a resize
    // or both, for what changed since the last one.
    void watchWindow() {
        QWindow *window = form_->windowHandle();
        if (!window || window == window_)
            return;
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        window->installEventFilter(this);
        reportedPos_.reset();
        reportedSize_.reset();
    }
    void reported(QEvent *event) {
        if (event->type() == QEvent::Move)
            reportedPos_ = static_cast<QMoveEvent *>(event)->pos();
        else
            reportedSize_ = static_cast<QResizeEvent *>(event)->size();
        const QMargins margins = window_->frameMargins();
        if (margins.isNull() && windowManagerFrames())
            return; // not framed yet: the client area is not where the frame goes
        // A size never reported is unknown; a form whose size counts then
        // waits for the settling to end.
        if (!reportedPos_ || (record_->sized && !reportedSize_))
            return;
        const QRect frame(*reportedPos_ - QPoint(margins.left(), margins.top()),
                          reportedSize_.value_or(QSize()).grownBy(margins));
        if (record_->atAim(frame))
            record_->confirmed = true;
    }

    QWidget *form_;
    QPointer<QWindow> window_;
    std::optional<QPoint> reportedPos_;
    std::optional<QSize> reportedSize_;
    std::shared_ptr<FrameRecord> record_;
};

// The screen nearest to the frame's centre (one of `screens`, not empty).
QRect nearestScreen(const QRect &frame, const QList<QRect> &screens) {
    const QPoint centre = frame.center();
    const auto distance = [&centre](const QRect &screen) {
        const int dx = std::max({screen.left() - centre.x(), 0, centre.x() - screen.right()});
        const int dy = std::max({screen.top() - centre.y(), 0, centre.y() - screen.bottom()});
        return qint64(dx) * dx + qint64(dy) * dy;
    };
    return *std::min_element(screens.begin(), screens.end(),
                             [&](const QRect &a, const QRect &b) { return distance(a) < distance(b); });
}

} // namespace

FormPlace::FormPlace(FormPlaceKeys keys) : keys_(std::move(keys)) {}

QRect FormPlace::keptOnScreen(const QRect &frame, const QList<QRect> &screens) {
    if (screens.isEmpty())
        return frame;
    // Reachable: a piece of the window and of its title bar on one screen.
    const int needWidth = std::min(frame.width(), 48);
    const int needHeight = std::min(frame.height(), 24);
    for (const QRect &screen : screens) {
        const QRect visible = frame.intersected(screen);
        if (visible.width() >= needWidth && visible.height() >= needHeight && frame.top() >= screen.top() &&
            frame.top() <= screen.bottom() - needHeight)
            return frame;
    }
    // Onto the screen nearest to the window's centre, as much of it as fits.
    const QRect screen = nearestScreen(frame, screens);
    QRect moved = frame;
    const int left =
        std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width()));
    const int top =
        std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height()));
    moved.moveTo(left, top);
    return moved;
}

QRect FormPlace::fittedToScreen(const QRect &frame, const QList<QRect> &screens) {
    if (screens.isEmpty())
        return frame;
    const QRect screen = nearestScreen(frame, screens);
    if (screen.contains(frame))
        return frame;
    // As large as the screen at most, and moved in where it runs off.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(screen.size()));
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.bottom() + 1 - fitted.height()));
    return fitted;
}

void FormPlace::restore(QWidget *form) {
    const double tpp = twipsPerPixel(form);
    const QMargins frame = frameGuess(form);
    QSize outer = form->size().grownBy(frame);
    read_.left = Geometry_Read(keys_.left);
    read_.top = Geometry_Read(keys_.top);
    if (hasWidth()) {
        read_.width = Geometry_Read(keys_.width);
        outer.setWidth(std::max(1, toPixels(read_.width, tpp)));
    } else {
        read_.width = pixelsToTwips(outer.width(), tpp);
    }
    if (hasHeight()) {
        read_.height = Geometry_Read(keys_.height);
        outer.setHeight(std::max(1, toPixels(read_.height, tpp)));
    } else {
        read_.height = pixelsToTwips(outer.height(), tpp);
    }
    QRect aimed(QPoint(toPixels(read_.left, tpp), toPixels(read_.top, tpp)), outer);
    // A form whose size is stored fits the screen it goes on (a large font,
    // a high scale factor or a smaller screen than it was stored on).
    if (hasWidth() || hasHeight()) {
        aimed = fittedToScreen(aimed, screenAreas());
        outer = aimed.size();
    }
    const QRect kept = keptOnScreen(aimed, screenAreas());

    const QSize before = form->size();
    if (hasWidth() || hasHeight())
        form->resize(clientFor(outer, frame));
    form->move(kept.topLeft()); // a top-level's position is its frame's
    placed_ = kept;
    *record_ = FrameRecord{};
    record_->aimed = kept;
    record_->sized = hasWidth() || hasHeight();
    if (!form->isVisible() || frameOf(form).isNull()) // the frame is not known yet
        new FrameSettler(form, kept, hasWidth() || hasHeight(), before,
                         record_); // after the resize: it takes the client size
    new FrameRecorder(form, record_);
}

QRect FormPlace::storedFrame(const QWidget *form) const {
    // Closed or hidden before the window system showed its frame where it was
    // put (or somewhere else it was moved to): still meant to be there,
    // whatever geometry Qt holds meanwhile.
    if (placed_ && !record_->confirmed)
        return *placed_;
    if (form->isVisible())
        return form->frameGeometry();
    return record_->frame.isNull() ? form->frameGeometry() : record_->frame;
}

void FormPlace::store(const QWidget *form) const {
    const double tpp = twipsPerPixel(form);
    const QRect frame = storedFrame(form);
    TwipsRect out = pixelsToTwips(frame, tpp);
    if (placed_) {
        const bool unmoved = frame.topLeft() == placed_->topLeft();
        if (unmoved && placed_->topLeft() == QPoint(toPixels(read_.left, tpp), toPixels(read_.top, tpp))) {
            out.left = read_.left;
            out.top = read_.top;
        }
        // Each stored dimension on its own: a form that keeps its height (and
        // stores none) still writes back the width it read.
        if (frame.width() == placed_->width())
            out.width = read_.width;
        if (frame.height() == placed_->height())
            out.height = read_.height;
    }
    const Setting_WriteBatch batch; // the form's keys reach the file together
    Geometry_Write(keys_.left, float(out.left));
    Geometry_Write(keys_.top, float(out.top));
    if (hasWidth())
        Geometry_Write(keys_.width, float(out.width));
    if (hasHeight())
        Geometry_Write(keys_.height, float(out.height));
}

} // namespace pelimoor
