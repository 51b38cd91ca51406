// A form's place in the settings store: the left and top edges and, for the
// forms that store them, the width and height, all of the outer window (the
// frame a window manager draws included), in twips.
//
// The same kind of geometry is read and written, so nothing drifts across
// restarts: restore() puts the frame's top-left corner at left,top and sizes
// the client area so that the frame is width x height; store() writes the
// frame. A form whose frame is still where restore() put it writes back
// exactly the values it read (pixels cannot hold every twips value).
#pragma once

#include "controls/twips.h"

#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace pelimoor {

struct FormPlaceKeys {
    QString left;
    QString top;
    QString width;  // empty: the form has a fixed size and stores no width
    QString height; // empty: no height is stored
};

// What is known of a form's frame on screen, shared by the form's place and
// the helpers that watch the window.
struct FrameRecord {
    // The frame as last seen while the form was on screen: a hidden form has
    // no frame (a window manager hands the window back unframed), and the
    // dialogs are always hidden when they are unloaded.
    QRect frame;
    // False from the place until the window system has reported the frame
    // where it belongs (or the form was moved or sized by someone else, or
    // the settling ended). Until then the geometry Qt reports for the form may
    // be its own request or an older report (the place the manager chose
    // before it was settled, or the client area before it was framed), so it
    // is not stored.
    bool confirmed = true;
    // The frame restore() aimed at; with `sized`, its size too.
    QRect aimed;
    bool sized = false;

    // True when `shown` is the frame aimed at.
    bool atAim(const QRect &shown) const {
        return shown.topLeft() == aimed.topLeft() && (!sized || shown.size() == aimed.size());
    }
};

class FormPlace {
  public:
    explicit FormPlace(FormPlaceKeys keys);

    // Reads the keys (a missing value or one that is no number gives the
    // key's default) and places the form. A place that would leave the form
    // off every screen, or its top edge out of reach, is moved onto the
    // nearest screen. The outer size is settled once the window manager has
    // framed the window.
    void restore(QWidget *form);
    // Writes the keys from the form's frame; for a hidden form, the frame it
    // had when it was last on screen. For a form whose frame is not yet
    // confirmed (closed or hidden as soon as it was shown), the place
    // restore() aimed at.
    void store(const QWidget *form) const;

    // The values as restore() read them (the form's own outer size where no
    // width or height is stored).
    const TwipsRect &read() const { return read_; }
    // The frame in pixels that restore() aimed at.
    std::optional<QRect> placed() const { return placed_; }

    // The frame rectangle of `frame` moved, where needed, so that it is at
    // least partly on one of `screens` and its top edge can be reached.
    static QRect keptOnScreen(const QRect &frame, const QList<QRect> &screens);
    // The frame made no larger than the screen nearest to it, and moved onto
    // it where it runs off it.
    static QRect fittedToScreen(const QRect &frame, const QList<QRect> &screens);

  private:
    // The frame to store: see store().
    QRect storedFrame(const QWidget *form) const;
    bool hasWidth() const { return !keys_.width.isEmpty(); }
    bool hasHeight() const { return !keys_.height.isEmpty(); }

    FormPlaceKeys keys_;
    TwipsRect read_;
    std::optional<QRect> placed_;
    std::shared_ptr<FrameRecord> record_ = std::make_shared<FrameRecord>();
};

} // namespace pelimoor
