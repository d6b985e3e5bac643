/*
 * Shows one picture in a scrollable, zoomable graphics view and prints it. SetPicture stores the
 * pixmap, gives it to the scene's single pixmap item and sizes the scene to it, and LoadPicture
 * decodes a file into it. The zoom calls all go through ApplyScale, which clamps the scale and
 * sets the view transform. Zooming and fitting do nothing while no picture is set.
 */
#include "widgets/PictureViewer.h"

#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "platform/FileOps.h"

PictureViewer::PictureViewer(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)), item_(new QGraphicsPixmapItem) {
    scene_->addItem(item_);
    setScene(scene_);
    item_->setTransformationMode(Qt::SmoothTransformation);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

void PictureViewer::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    item_->setPixmap(picture_);
    // The scene rectangle matches the picture, so the scroll range covers exactly the picture from
    // its top-left corner.
    scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(picture_.size())));
}

bool PictureViewer::LoadPicture(const QString& path) {
    if (path.isEmpty()) {
        // An empty path clears the picture and counts as success.
        SetPicture(QPixmap());
        return true;
    }
    // Read from a descriptor opened only on a regular file: given the path,
    // the reader would itself open a named pipe and wait on it for ever, or
    // read a device without end.
    FileOps::ReadableFile checked;
    if (!checked.Open(path)) return false;
    QFile file;
    // With AutoCloseHandle, the QFile owns the released descriptor and closes it when the QFile is
    // destroyed.
    if (!file.open(checked.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
    QImageReader reader(&file);
    reader.setAutoTransform(true);   // photos carry their orientation
    const QImage image = reader.read();
    if (image.isNull()) return false;
    SetPicture(QPixmap::fromImage(image));
    return true;
}

void PictureViewer::ApplyScale(double scale) {
    scale_ = std::clamp(scale, kMinScale, kMaxScale);
    setTransform(QTransform::fromScale(scale_, scale_));
}

void PictureViewer::ZoomIn() {
    if (IsEmpty()) return;
    ApplyScale(scale_ * kZoomStep);
}

void PictureViewer::ZoomOut() {
    if (IsEmpty()) return;
    ApplyScale(scale_ / kZoomStep);
}

void PictureViewer::BestFit() {
    if (IsEmpty()) return;
    const QSize area = viewport()->size();
    if (area.isEmpty()) return;
    // For a viewport of 800x600 and a picture of 1600x900, the ratios are 0.5 and 0.667, so the
    // fit is 0.5.
    const double fit = std::min(double(area.width()) / picture_.width(), double(area.height()) / picture_.height());
    // A picture smaller than the viewport is never enlarged; it stays at scale 1.0.
    ApplyScale(std::min(1.0, fit));
}

void PictureViewer::ActualSize() {
    ApplyScale(1.0);
}

bool PictureViewer::PrintTo(QPaintDevice* device, const QSize& size) const {
    if (IsEmpty() || !device || size.isEmpty()) return false;
    QPainter painter;
    if (!painter.begin(device)) return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // `size` is in screen pixels; the page gets the same physical size.
    const double sx = double(device->logicalDpiX()) / std::max(1, logicalDpiX());
    const double sy = double(device->logicalDpiY()) / std::max(1, logicalDpiY());
    // For a 600 dpi page and a 96 dpi screen, sx is 6.25, so a width of 200 becomes 1250. The
    // added 0.5 rounds to the nearest pixel, and the minimum of 1 keeps the target from being
    // empty.
    const QRect target(0, 0, std::max(1, int(size.width() * sx + 0.5)), std::max(1, int(size.height() * sy + 0.5)));
    painter.drawPixmap(target, picture_, picture_.rect());
    painter.end();
    return true;
}
