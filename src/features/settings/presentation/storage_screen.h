#pragma once

#include "core/widgets/controls/pressable.h"
#include "core/widgets/views/display_text.h"
#include "features/settings/data/settings_api.h"
#include "features/settings/presentation/share_bar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class AppScaffold;
class AppServices;
class DisplayText;
class ShareBar;

// The port's documents tab for a uid, percent-encoded as one path segment; none for a uid that
// is empty or holds "/", "?" or "#".
std::optional<QString> portDocumentsRoute(const QString &uid);

// One port's storage: name (and a badge when completed), what it holds, its share of the user's
// total, its size; a click goes to its documents.
class PortRow : public Pressable {
    Q_OBJECT
public:
    static constexpr double minHeight = 64;
    static constexpr double barMaxWidth = 240;

    PortRow(const PortStorage &port, qint64 totalUsed, bool last, const AppLocalizations &l10n, QWidget *parent = nullptr);

    QString name() const;
    QString detail() const;
    QString size() const;
    bool isLast() const { return m_last; }
    bool closedBadge() const { return m_badge != nullptr; }
    ShareBar *bar() const { return m_bar; }
    std::optional<QString> route() const { return m_route; }

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_last;
    std::optional<QString> m_route;
    DisplayText *m_name;
    QWidget *m_badge = nullptr;
    DisplayText *m_detail;
    DisplayText *m_size;
    ShareBar *m_bar;
};

// The page of "/settings/storage": the total against the limit, documents and chat images, and
// one row per port.
class StorageScreen : public QWidget {
    Q_OBJECT
public:
    explicit StorageScreen(QWidget *parent = nullptr);
    ~StorageScreen() override;

    AppScaffold *scaffold() const { return m_scaffold; }
    bool isLoading() const { return m_loading; }
    const std::optional<StorageData> &data() const { return m_data; }
    std::exception_ptr loadError() const { return m_error; }
    // The view in front: the spinner, the error state or the list.
    QWidget *view() const { return m_view; }

    // Parts of the list; null without data.
    DisplayText *totalText() const { return m_totalText; }
    DisplayText *limitText() const { return m_limitText; }
    ShareBar *totalBar() const { return m_totalBar; }
    QList<DisplayText *> partTexts() const { return m_parts; }
    Pressable *upsell() const { return m_upsell; }
    QList<PortRow *> portRows() const { return m_rows; }
    QWidget *emptyState() const { return m_empty; }

    QCoro::Task<void> _load();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Once the page is in the view tree: builds the frame and starts the first load.
    void setUp();
    void startLoad();
    void _body();
    QWidget *list();
    QWidget *_total(const StorageData &data);
    QWidget *_part(const QString &label, qint64 bytes);

    AppServices *m_services = nullptr;
    std::unique_ptr<SettingsApi> m_api;
    std::optional<StorageData> m_data;
    std::exception_ptr m_error;
    bool m_loading = true;
    AppScaffold *m_scaffold = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_view;
    QPointer<DisplayText> m_totalText;
    QPointer<DisplayText> m_limitText;
    QPointer<ShareBar> m_totalBar;
    QList<DisplayText *> m_parts;
    QPointer<Pressable> m_upsell;
    QList<PortRow *> m_rows;
    QPointer<QWidget> m_empty;
};

} // namespace velmora
