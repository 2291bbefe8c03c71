// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TImage.h"

#include "forms/core/TApplication.h"
#include "forms/graphics/Glyph.h"

#include <QFile>
#include <QPainter>
#include <QScreen>

// A bare widget that only paints; which image it shows is decided by its owner's bitmap().
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* owner) : owner_(owner) {}

protected:
    // The picture is drawn at its natural size from the widget's top-left corner, and anything
    // beyond the widget's edge is clipped. A null image, meaning no picture or one that failed to
    // decode, leaves the widget unpainted.
    void paintEvent(QPaintEvent*) override {
        const QImage& picture = owner_->bitmap();
        if (picture.isNull()) return;
        QPainter(this).drawImage(QPoint(0, 0), picture);
    }

private:
    TImage* owner_;
};

TImage::TImage(TComponent* AOwner) : TControl(AOwner, new ImageWidget(this), false) {
    view_ = static_cast<ImageWidget*>(Widget());
}

// The whole file is read first only to test it for a JPEG stream. A JPEG keeps its bytes and
// clears image_, while anything else is loaded into image_ and drops any JPEG, so only one of the
// two holds the current picture.
void TImage::LoadPicture(const QString& path) {
    QFile file(path);
    QByteArray stream;
    if (file.open(QIODevice::ReadOnly)) stream = file.readAll();
    if (JpegImage::IsJpeg(stream)) {
        jpeg_.emplace(std::move(stream));
        image_ = QImage();
    } else {
        image_ = ::LoadPicture(path);
        jpeg_.reset();
    }
    view_->update();
}

const QImage& TImage::bitmap() {
    if (!jpeg_) return image_;
    try {
        const QScreen* screen = view_->screen();
        return jpeg_->Bitmap(screen ? screen->depth() : 32);
    } catch (const Exception& e) {
        // Reported after the paint: an error box must not open inside painting.
        const QString message = e.Message();
        // Queued to the view, the error box opens only after the paint that hit the error has
        // returned.
        QMetaObject::invokeMethod(
            view_,
            [message] {
                if (Application) Application->ShowException(message);
            },
            Qt::QueuedConnection);
        // While a JPEG is loaded image_ is null, so the paint draws nothing.
        return image_;
    }
}

// Picture loads the named file. The drawing options only accept False, and True raises
// ELayoutValueError. Any other name goes on to TControl.
bool TImage::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Picture")) {
        LoadPicture(value.Str());
    } else if (name == QLatin1String("Stretch") || name == QLatin1String("Center") ||
               name == QLatin1String("Proportional") || name == QLatin1String("Transparent") ||
               name == QLatin1String("AutoSize")) {
        // The picture is drawn as it is: opaque, natural size, top-left.
        if (value.Bool()) throw ELayoutValueError{QStringLiteral("only False is supported")};
    } else {
        return TControl::SetProperty(name, value);
    }
    return true;
}
