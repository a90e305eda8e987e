#include "tray_plugin.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>
#include <stdexcept>

// Resources of a static library are linked in only when something names them.
static void initTrayResources()
{
    Q_INIT_RESOURCE(tray);
}

namespace velmora::plugins {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString hostProperty = QStringLiteral("IsStatusNotifierHostRegistered");

QDBusMessage hostPropertyCall()
{
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << watcherInterface << hostProperty;
    return call;
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// A template image is a shape in black and alpha; the desktop's trays know no such
// thing, so it is drawn in the text colour of the desktop's palette.
QIcon loadIcon(const QString &asset, bool isTemplate)
{
    if (!asset.startsWith(QLatin1String("assets/")) || asset.contains(QLatin1String("..")))
        fail(QStringLiteral("\"%1\" is not an asset").arg(asset));
    // The format named by the suffix alone: left to guess, Qt loads every image plug-in first.
    QImageReader reader(QStringLiteral(":/") + asset, QFileInfo(asset).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        fail(QStringLiteral("the tray icon \"%1\" is missing").arg(asset));
    if (isTemplate) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), QGuiApplication::palette().color(QPalette::WindowText));
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TrayPlugin::TrayPlugin()
{
    initTrayResources();
}

TrayPlugin::~TrayPlugin()
{
    delete m_icon;
    delete m_menu;
}

// The watch starts with the tray's first use, so that the program's start-up does
// not wait for the bus.
void TrayPlugin::watchHost()
{
    if (std::exchange(m_watching, true))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *watch = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                m_watcherPresent = !owner.isEmpty();
                m_hostRegistered = false;
                if (m_watcherPresent)
                    queryHost();
                reevaluate();
            });
    bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(onHostRegistered()));
    bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostUnregistered"), this,
                SLOT(onHostUnregistered()));
    readHostNow();
}

void TrayPlugin::ensureIcon()
{
    if (m_icon)
        return;
    watchHost();
    // Qt settles on a StatusNotifierItem once per process, when it first needs a tray
    // icon, and only when a status-notifier host is there then; this asks the same.
    static const bool statusNotifier = QSystemTrayIcon::isSystemTrayAvailable() && m_watcherPresent && m_hostRegistered;
    m_statusNotifier = statusNotifier;
    m_icon = new QSystemTrayIcon;
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emitEvent({engine::TrayEvent::Kind::LeftMouseDown, {}});
        else if (reason == QSystemTrayIcon::Context)
            emitEvent({engine::TrayEvent::Kind::RightMouseDown, {}});
    });
}

void TrayPlugin::setIcon(const QString &asset, bool isTemplate)
{
    const QIcon icon = loadIcon(asset, isTemplate);
    ensureIcon();
    m_icon->setIcon(icon);
    if (!m_icon->isVisible())
        m_icon->show();
    reevaluate();
}

void TrayPlugin::setToolTip(const QString &text)
{
    ensureIcon();
    m_icon->setToolTip(text);
}

void TrayPlugin::setContextMenu(const std::vector<engine::TrayMenuItem> &items)
{
    ensureIcon();
    if (!m_menu)
        m_menu = new QMenu;
    m_menu->clear();
    for (const auto &item : items) {
        if (item.kind == engine::TrayMenuItem::Kind::Separator) {
            m_menu->addSeparator();
            continue;
        }
        // Labels are plain text: "&" is no mnemonic.
        QAction *action = m_menu->addAction(QString(item.label).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setData(item.key);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this,
                [this, key = item.key] { emitEvent({engine::TrayEvent::Kind::MenuItemClicked, key}); });
    }
    if (m_icon->contextMenu() != m_menu)
        m_icon->setContextMenu(m_menu);
}

void TrayPlugin::popUpContextMenu()
{
    // An XEmbed icon has already popped the menu up, and status-notifier hosts that
    // draw menus themselves do not ask.
    if (!m_menu || m_menu->isVisible())
        return;
    const QRect at = m_icon ? m_icon->geometry() : QRect();
    m_menu->popup(at.isValid() ? at.bottomLeft() : QCursor::pos());
}

void TrayPlugin::destroy()
{
    // Either may be in the middle of delivering the click that led here.
    if (m_icon) {
        m_icon->hide();
        m_icon->deleteLater();
        m_icon = nullptr;
    }
    if (m_menu) {
        m_menu->hide();
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    reevaluate();
}

bool TrayPlugin::isShown() const
{
    if (!m_icon || !m_icon->isVisible())
        return false;
    if (m_statusNotifier)
        return m_watcherPresent && m_hostRegistered;
    // An XEmbed icon is shown while a tray manager is there.
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayPlugin::setListener(Listener listener)
{
    watchHost();
    m_listener = std::move(listener);
    m_reportedShown = isShown();
}

void TrayPlugin::onHostRegistered()
{
    m_hostRegistered = true;
    reevaluate();
}

void TrayPlugin::onHostUnregistered()
{
    // Another host may still be there.
    queryHost();
}

void TrayPlugin::queryHost()
{
    auto *call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(hostPropertyCall()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        m_hostRegistered = !reply.isError() && reply.value().variant().toBool();
        reevaluate();
    });
}

void TrayPlugin::readHostNow()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_watcherPresent = bus.interface()->isServiceRegistered(watcherService);
    if (!m_watcherPresent)
        return;
    const QDBusMessage reply = bus.call(hostPropertyCall(), QDBus::Block, 2000);
    m_hostRegistered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                       && reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

void TrayPlugin::reevaluate()
{
    const bool shown = isShown();
    if (shown == m_reportedShown)
        return;
    m_reportedShown = shown;
    if (auto report = m_listener.onShownChanged)
        report(shown);
}

void TrayPlugin::emitEvent(const engine::TrayEvent &event)
{
    if (auto handler = m_listener.onEvent)
        handler(event);
}

} // namespace velmora::plugins
