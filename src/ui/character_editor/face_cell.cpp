#include "ui/character_editor/face_cell.h"

#include "ui/character_editor/face_thumbnail.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <iterator>

namespace {

constexpr int deleteSide = 14;
// The delete button sits this far outside the thumbnail's top right corner.
constexpr int deleteOffset = 4;
constexpr int nameWidth = 120;

constexpr int pencilSide = 7;

// A square icon drawn at four times its size, so it stays sharp on dense
// screens.
QIcon drawnIcon(int side, const std::function<void(QPainter&)>& draw) {
    constexpr qreal scale = 4;
    QPixmap pixmap(QSize(side, side) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}

// A red disc with a white cross.
QIcon deleteIcon() {
    return drawnIcon(deleteSide, [](QPainter& painter) {
        painter.setBrush(SystemColor::redDark);
        painter.drawEllipse(QRectF(0, 0, deleteSide, deleteSide));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const qreal inset = deleteSide * 0.32;
        painter.drawLine(QPointF(inset, inset), QPointF(deleteSide - inset, deleteSide - inset));
        painter.drawLine(QPointF(deleteSide - inset, inset), QPointF(inset, deleteSide - inset));
    });
}

// A small pencil, point down to the left.
QIcon pencilIcon(const QColor& ink) {
    return drawnIcon(pencilSide, [&ink](QPainter& painter) {
        painter.setBrush(ink);
        const QPointF outline[] = {{0, pencilSide}, {0.6, 4.8}, {4.9, 0.5}, {6.5, 2.1}, {2.2, 6.4}};
        painter.drawPolygon(outline, std::size(outline));
    });
}

}  // namespace

FaceCell::FaceCell(const QString& mood, const QByteArray& bytes, QWidget* parent)
    : QWidget(parent), mood_(mood), bytes_(bytes) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(thumbnailArea(), 0, Qt::AlignHCenter);
    column->addWidget(renameButton(), 0, Qt::AlignHCenter);
}

// The thumbnail with room around it for the delete button, which stands out
// over its corner; the room is kept on both sides so the picture stays
// centred.
QWidget* FaceCell::thumbnailArea() {
    auto* area = new QWidget;
    const int side = FaceThumbnail::side;
    area->setFixedSize(side + 2 * deleteOffset, side + deleteOffset);
    thumbnail_ = new FaceThumbnail(bytes_, area);
    thumbnail_->move(deleteOffset, deleteOffset);
    const bool animated = thumbnail_->isAnimated();
    thumbnail_->setAccessibleName(bytes_.isEmpty() ? QStringLiteral("Face: %1, no image").arg(mood_)
                                  : animated       ? QStringLiteral("Face: %1 (animated)").arg(mood_)
                                                   : QStringLiteral("Face: %1").arg(mood_));

    auto* remove = new QToolButton(area);
    remove->setObjectName(QStringLiteral("deleteFace"));
    remove->setAutoRaise(true);
    remove->setIcon(deleteIcon());
    remove->setIconSize(QSize(deleteSide, deleteSide));
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    remove->setFixedSize(deleteSide, deleteSide);
    remove->move(area->width() - deleteSide, 0);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setAccessibleName(QStringLiteral("Delete %1 face").arg(mood_));
    remove->setAccessibleDescription(QStringLiteral("Double-tap to remove this face image"));
    connect(remove, &QToolButton::clicked, this, [this] { emit deleteRequested(mood_); });
    return area;
}

// The mood's name on one line, cut with an ellipsis when long; "&" is
// doubled so a name never turns into a keyboard mnemonic.
QWidget* FaceCell::renameButton() {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("renameFace"));
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft);
    const QFont font = TextKit::monospaceFont(10, QFont::Medium);
    button->setFont(font);
    TextKit::setTextColor(button, TextKit::toned(button, TextKit::Tone::secondary));
    const QString shown = QFontMetrics(font).elidedText(mood_, Qt::ElideRight, nameWidth);
    button->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setIcon(pencilIcon(TextKit::toned(button, TextKit::Tone::tertiary)));
    button->setIconSize(QSize(pencilSide, pencilSide));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Click to rename this mood"));
    button->setAccessibleName(QStringLiteral("Rename %1 face").arg(mood_));
    button->setAccessibleDescription(QStringLiteral("Double-tap to rename this mood"));
    connect(button, &QToolButton::clicked, this, [this] { emit renameRequested(mood_); });
    return button;
}

#include "moc_face_cell.cpp"
