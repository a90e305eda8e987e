/*
 * Builds the wrapping row of a task's pictures: stored ones first, then local files still to be
 * sent, then a tile for adding more. The constructor makes every tile at one shared size and lays
 * a remove button over a picture when removal is offered. Presses go out through the callbacks in
 * the options, and the lists held here are not changed by them. Texts and picture addresses are
 * filled in when the tiles receive their Polish event, since they depend on the surrounding view
 * tree.
 */
#include "features/tasks/presentation/task_images.h"

#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/images/local_photo.h"
#include "core/widgets/images/net_photo.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "features/messages/presentation/chat_format.h"
#include "features/messages/presentation/chat_image.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace velmora {

namespace {

constexpr double tileSpacing = 8;

void sizeAsTile(QWidget *tile)
{
    tile->setFixedSize(TaskImages::tileWidth, TaskImages::tileHeight);
}

} // namespace

// --- _RemoveImageButton

_RemoveImageButton::_RemoveImageButton(Action onRemove, QWidget *parent) : Pressable(parent)
{
    setFixedSize(int(hitSize), int(hitSize));
    setAction(std::move(onRemove));
    place();
}

// The box is measured for left-to-right, set in by margin from the top and right edges, then
// handed to paint::visual with the layout direction. The paint code uses it for both fill and
// cross, while the widget itself covers the whole hitSize square.
QRectF _RemoveImageButton::box() const
{
    const QRectF ltr(hitSize - margin - boxSize, margin, boxSize, boxSize);
    return paint::visual(layoutDirection(), QRectF(rect()), ltr);
}

// Puts the button in the top trailing corner of its parent: the right in left-to-right, the left
// in right-to-left. It reads the parent's width, so the tile must have its size before the button
// is made, as the TaskImages constructor ensures. Raising keeps it above the picture; without a
// parent nothing happens.
void _RemoveImageButton::place()
{
    if (!parentWidget())
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    move(rtl ? 0 : parentWidget()->width() - width(), 0);
    raise();
}

bool _RemoveImageButton::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Show)
        place();
    // Texts are read once the button is in the view tree, and again on a change of language.
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) {
        const QString label = L10nContext::l10n(this).chatRemoveImage();
        setTooltip(label);
        setAccessibleLabel(label);
    }
    return Pressable::event(event);
}

void _RemoveImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn over a picture, so the same dark box and white cross in both themes.
    QColor fill(Qt::black);
    fill.setAlphaF(pressState().highlighted() ? 0.8 : 0.55);
    p.fillPath(AppRadius::all(10).path(box()), fill);
    AppIcon::paint(p, box(), AppIcons::x, 2, Qt::white, layoutDirection());
}

// --- _StoredImageTile

_StoredImageTile::_StoredImageTile(TaskImage image, int number, QWidget *parent)
    : Pressable(parent), m_image(std::move(image)), m_number(number)
{
    sizeAsTile(this);
    // The photo starts without an address, which event() supplies at Polish.
    m_photo = new NetPhoto(std::nullopt, new LocalPhoto({}, TaskImages::tileRadius), this);
    m_photo->setCredentials(true);
    m_photo->setClip(AppRadius::all(TaskImages::tileRadius));
    m_photo->setGeometry(rect());
    // The photo covers the whole tile, so it must let the mouse through for presses to reach the
    // tile's own action.
    m_photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAction([this] { open(); });
}

QString _StoredImageTile::label() const
{
    return L10nContext::l10n(this).taskImageNumber(isolated(QString::number(m_number)));
}

// The press action drops the returned task, so nobody would see an exception from the viewer; it
// is caught and logged here instead.
QCoro::Task<void> _StoredImageTile::open()
{
    try {
        co_await showImageViewer(this, m_image.url, label());
    } catch (const std::exception &e) {
        logFailure("_StoredImageTile", e);
    }
}

bool _StoredImageTile::event(QEvent *event)
{
    // The address is made against the services' API origin, reachable once in the view tree.
    if (event->type() == QEvent::Polish && !m_photo->address()) {
        const QString address = absoluteUrl(this, m_image.url);
        if (!address.isEmpty())
            m_photo->setAddress(address);
    }
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange)
        setAccessibleLabel(label());
    return Pressable::event(event);
}

// --- _AddImagesTile

_AddImagesTile::_AddImagesTile(Action onAdd, QWidget *parent) : Pressable(parent)
{
    sizeAsTile(this);
    setAction(std::move(onAdd));
}

QColor _AddImagesTile::foreground() const
{
    const AppColors &c = AppThemeContext::colors(this);
    return pressState().highlighted() ? c.accent : c.textMuted;
}

bool _AddImagesTile::event(QEvent *event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange)
        setAccessibleLabel(L10nContext::l10n(this).taskAddImages());
    return Pressable::event(event);
}

void _AddImagesTile::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    const bool lit = pressState().highlighted();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset centres the one-pixel outline on whole pixels, keeping its straight
    // edges sharp and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = AppRadius::all(TaskImages::tileRadius).path(frame);
    if (lit)
        p.fillPath(outline, c.surfaceAlt);
    p.setPen(QPen(lit ? c.accent : c.border, 1));
    p.drawPath(outline);

    DisplayTextLayout text;
    text.font = AppTextStyles::caption.withWeight(600).font();
    text.lineHeight = AppTextStyles::caption.lineHeight();
    text.maxLines = 2;
    text.alignment = Qt::AlignHCenter;
    // The caption drawn is the accessible name, which event() sets at Polish and renews on a
    // change of language, so both always come from one text.
    const QString label = accessibleName();
    const double inner = width() - 16;
    const double textHeight = text.height(label, inner);
    // Centres the icon (18), a gap (6) and the text as one block. With a height of 100 and a text
    // height of 32, top is 22, the text starts at 46 and ends at 78, leaving 22 below.
    const double top = (height() - 18 - 6 - textHeight) / 2;
    AppIcon::paint(p, QRectF((width() - 18) / 2.0, top, 18, 18), AppIcons::image, 1.7, foreground(), layoutDirection());
    text.paint(p, QRectF(8, top + 24, inner, textHeight), label, foreground(), layoutDirection());
}

// --- TaskImages

TaskImages::TaskImages(QList<TaskImage> images, QStringList pending, Options options, QWidget *parent)
    : WrapRow(tileSpacing, tileSpacing, parent), m_images(std::move(images)), m_pending(std::move(pending))
{
    // While busy, pictures get no remove buttons, and the add tile stays in place but with an
    // empty action.
    const bool removable = !options.busy;
    for (int i = 0; i < m_images.size(); ++i) {
        // Numbers shown to people start at 1, so the first picture, at index 0, is image 1.
        auto *tile = new _StoredImageTile(m_images[i], i + 1, this);
        // The tile owns the button. The lambda copies the callback and the image because options
        // ends with this constructor, while a press comes later.
        if (removable && options.onRemove)
            new _RemoveImageButton([remove = options.onRemove, image = m_images[i]] { remove(image); }, tile);
        m_stored.append(tile);
        addWidget(tile);
    }
    for (const QString &path : std::as_const(m_pending)) {
        QImage picture = LocalPhoto::readCovering(path, QSize(1, pendingDecodeHeight));
        auto *tile = new LocalPhoto(std::move(picture), tileRadius, this);
        sizeAsTile(tile);
        // A pending file has no stored image to name it, so its path is what the removal callback
        // receives.
        if (removable && options.onRemovePending)
            new _RemoveImageButton([remove = options.onRemovePending, path] { remove(path); }, tile);
        m_pendingTiles.append(tile);
        addWidget(tile);
    }
    // The add tile needs both a callback and room, judged on stored and pending pictures together.
    if (options.onAdd && hasRoom(m_images.size(), m_pending.size())) {
        m_add = new _AddImagesTile(options.busy ? Pressable::Action{} : options.onAdd, this);
        addWidget(m_add);
    }
}

// Looks only at the direct children of each tile, where the constructor puts the buttons. Tiles
// without one, such as the add tile, are skipped, so the list is empty while busy.
QList<_RemoveImageButton *> TaskImages::removeButtons() const
{
    QList<_RemoveImageButton *> buttons;
    for (QWidget *view : views())
        if (auto *button = view->findChild<_RemoveImageButton *>(QString(), Qt::FindDirectChildrenOnly))
            buttons.append(button);
    return buttons;
}

} // namespace velmora
