/*
 * Shows a port's documents in a searchable list and lets the user open, download, upload and
 * delete them and copy their keys. The first show finds the services, builds the widgets and
 * starts loading; results land in m_docs, from which the filter picks the documents handed to the
 * list. The list builds row widgets only for the part in view and recreates them as the user
 * scrolls, so rows hold no state and pass their clicks to coroutines of the tab. After a change to
 * the documents, the rows are rebuilt first and the refresh step then sets the visibility, count
 * and upload button from the members. Coroutines check a QPointer after waiting, since the tab may
 * be destroyed meanwhile.
 */
#include "features/ports/presentation/tabs/documents_tab.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/platform/file_picker.h"
#include "core/theme/app_radius.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/key_hint.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/messages/presentation/chat_image.h"
#include "features/ports/data/document_download.h"
#include "features/ports/presentation/tabs/tab_parts.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace velmora {

namespace {

constexpr char className[] = "DocumentsTab";

// A kind that is not listed falls back to the text file icon, in step with _kind(), which names
// the same unknown kinds plainly as documents.
AppIcons kindIcon(const QString &kind)
{
    if (kind == u"sheet")
        return AppIcons::fileSheet;
    if (kind == u"pdf")
        return AppIcons::file;
    if (kind == u"image")
        return AppIcons::image;
    return AppIcons::fileText;
}

// The 38 × 38 tile with the icon of a document's kind.
class _KindTile : public QWidget {
public:
    explicit _KindTile(AppIcons icon) : m_icon(icon) { setFixedSize(38, 38); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors &colors = AppThemeContext::colors(this);
        painter.fillPath(AppRadius::all(14).path(QRectF(rect())), colors.accentSoft);
        // The 18-pixel icon starts at 10 because (38 - 18) / 2 = 10, which centres it in the tile;
        // a change of tile size has to change both numbers.
        AppIcon::paint(painter, QRectF(10, 10, 18, 18), m_icon, 1.7, colors.accentText, layoutDirection());
    }

private:
    AppIcons m_icon;
};

// The name over the facts; in the accent colour while hovered or pressed.
class _NameBlock : public Pressable {
public:
    _NameBlock(const QString &name, const QString &subtitle)
    {
        QVBoxLayout *layout = tabColumn(this, 2);
        m_name = new DisplayText(name, AppTextStyles::body, &AppColors::text);
        m_name->setWeight(600);
        m_name->setMaxLines(1);
        layout->addWidget(m_name);
        auto *facts = new DisplayText(subtitle, AppTextStyles::caption, &AppColors::textMuted);
        facts->setMaxLines(1);
        layout->addWidget(facts);
        setAccessibleLabel(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void pressStateChanged(const PressState &state) override
    {
        Pressable::pressStateChanged(state);
        m_name->setColorRole(state.highlighted() ? &AppColors::accent : &AppColors::text);
    }

private:
    DisplayText *m_name;
};

// The key as a keyboard hint in a 44 × 44 hit area.
class _KeyChip : public Pressable {
public:
    _KeyChip(const QString &key, const QString &tooltip)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Kept left to right, "#" first, in a right-to-left layout too.
        layout->addWidget(new KeyHint(isolated(key)), 0, Qt::AlignCenter);
        setMinimumSize(44, 44);
        setTooltip(tooltip);
        setAccessibleLabel(tooltip);
    }
};

} // namespace

// --- _DocumentRow

_DocumentRow::_DocumentRow(const PortDocument &doc, const QString &subtitle, bool canDelete, DocumentsTab *tab)
    : m_doc(doc)
{
    const AppLocalizations &l10n = L10nContext::l10n(tab);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    layout->addWidget(new _KindTile(kindIcon(doc.kind())));
    // The callbacks keep a guarded pointer to the tab and their own copy of the document, not the
    // row. Scrolling or filtering deletes rows, so an operation started from one must be able to
    // outlive it.
    QPointer<DocumentsTab> owner(tab);
    // Takes a member coroutine of the tab, so opening, downloading and deleting share one guarded
    // start. The operations take the document by value, which keeps a copy in the coroutine's own
    // frame after this callback returns.
    const auto run = [owner, doc](QCoro::Task<void> (DocumentsTab::*operation)(PortDocument)) {
        if (owner)
            runDetached(className, (owner->*operation)(doc));
    };
    auto *name = new _NameBlock(doc.name(), subtitle);
    name->setAction([run] { run(&DocumentsTab::_open); });
    m_name = name;
    layout->addWidget(name, 1);
    const QString key = QStringLiteral("#") + doc.key();
    auto *chip = new _KeyChip(key, l10n.portCopyKey(isolated(key)));
    chip->setAction([owner, doc] {
        if (owner)
            owner->_copyKey(doc);
    });
    m_key = chip;
    layout->addWidget(chip);
    m_download = new AppIconButton(AppIcons::download, l10n.portDownload(isolated(doc.name())), [run] { run(&DocumentsTab::_download); });
    layout->addWidget(m_download);
    if (canDelete) {
        m_delete = new AppIconButton(AppIcons::trash, l10n.deleteNamedTitle(isolated(doc.name())),
                                     [run] { run(&DocumentsTab::_delete); }, AppIconButtonVariant::danger);
        layout->addWidget(m_delete);
    }
}

// --- _DocumentList

_DocumentList::_DocumentList(MakeRow makeRow, QWidget *parent) : QWidget(parent), m_make(std::move(makeRow))
{
    // The fixed vertical policy makes the height follow sizeHint(), which covers all documents, so
    // the scroll range is right even though few rows exist.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void _DocumentList::setDocs(QList<PortDocument> docs)
{
    // Rows are keyed by position, and a position may now mean another document, so none can be
    // reused.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_docs = std::move(docs);
    updateGeometry();
    // Placed right away because a list of the same length keeps its size and gets no resize event;
    // if the height does change, resizeEvent() places the rows again.
    _place();
    update();
}

QList<_DocumentRow *> _DocumentList::rows() const
{
    // Holds only the rows built for the current scroll position, not one for each document.
    return m_rows.values();
}

// Measures one throwaway row made from the first document and keeps the result for the life of
// this list, so the rows must all have the same height, which their one-line texts provide. It
// stays 0 while there are no documents, and is at least 1 once measured.
int _DocumentList::_rowHeight()
{
    if (m_rowHeight == 0 && !m_docs.isEmpty()) {
        std::unique_ptr<_DocumentRow> probe(m_make(m_docs.front()));
        m_rowHeight = std::max(1, probe->sizeHint().height());
    }
    return m_rowHeight;
}

QSize _DocumentList::sizeHint() const
{
    const int n = int(m_docs.size());
    const int h = const_cast<_DocumentList *>(this)->_rowHeight();
    // Each row takes its height plus one pixel for the divider, except that no divider follows the
    // last. Three rows of 60 give 3 * 61 - 1 = 182. The cast is there because the height is
    // measured and cached on first use.
    return QSize(0, n > 0 ? n * (h + 1) - 1 : 0);
}

void _DocumentList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The scroll area is looked up on the first show, since the list is constructed before it is
    // put into a page. Scrolling moves the list without resizing it, so the scroll bar's signal is
    // needed to place rows.
    if (!m_area) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if ((m_area = qobject_cast<QScrollArea *>(w)))
                break;
        if (m_area)
            m_area->viewport()->installEventFilter(this);
        if (m_area)
            connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _place(); });
    }
    _place();
}

bool _DocumentList::eventFilter(QObject *watched, QEvent *event)
{
    // A taller viewport can reveal more rows without changing the list's own size. The event is
    // only observed here and passed on.
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

void _DocumentList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place();
}

// Keeps row widgets for the visible range only: drops those outside it, creates the missing ones
// and sets the geometry of all that remain. It does nothing while the list is hidden, because
// showEvent() calls it again. Without a scroll area the whole height counts as visible.
void _DocumentList::_place()
{
    if (!isVisible() || m_docs.isEmpty())
        return;
    const int step = _rowHeight() + 1;
    // The part of the list the viewport shows, and some rows more on both sides.
    int top = 0, bottom = height();
    if (m_area) {
        // The list's position within the viewport is negative once scrolled. With a step of 61, an
        // offset of -1220 and a viewport 600 high, top is 1220 and bottom 1820, so rows 20 to 29
        // are in view before spareRows widens the range.
        const int offset = mapTo(m_area->viewport(), QPoint(0, 0)).y();
        top = -offset;
        bottom = top + m_area->viewport()->height();
    }
    // Both ends are clamped to valid positions; when the list lies above or below the viewport,
    // the range may be short or empty.
    const int first = std::max(0, top / step - spareRows);
    const int last = std::min(int(m_docs.size()) - 1, bottom / step + spareRows);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        // Indexing inserts a null entry for a position without a row, which the test below then
        // fills.
        _DocumentRow *&row = m_rows[i];
        if (!row) {
            row = m_make(m_docs.at(i));
            row->setParent(this);
        }
        row->setGeometry(0, i * step, width(), step - 1);
        // A widget given a new parent stays hidden until it is shown explicitly.
        row->show();
    }
}

// Paints each divider in the one-pixel gap above its row, which the row widgets leave uncovered.
// With a step of 61, row 0 covers pixels 0 to 59, the line is at 60 and row 1 starts at 61; row 0
// has no line.
void _DocumentList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = AppThemeContext::colors(this).divider;
    const int step = _rowHeight() + 1;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.key() > 0)
            painter.fillRect(QRect(0, it.key() * step - 1, width(), 1), line);
}

// --- DocumentsTab

DocumentsTab::DocumentsTab(Port port, PortsApi api, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_api(api), m_layout(tabColumn(this))
{
}

DocumentsTab::~DocumentsTab() = default;

// The entries are lower case and have no dot, because _download() looks up a lower-cased file
// suffix in them to decide how to open a file.
const QStringList &DocumentsTab::uploadExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"), QStringLiteral("rtf"),
        QStringLiteral("txt"), QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ods"),
        QStringLiteral("csv"), QStringLiteral("pdf"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif"),
    };
    return extensions;
}

// The query matches anywhere in a name but must equal the whole key, ignoring case in both. For
// example, " #K7" becomes "k7", which finds the key "K7" but not "K71", and also finds a name
// containing "k7". An empty query, or "#" alone, matches every document.
bool DocumentsTab::matches(const PortDocument &doc, const QString &search)
{
    QString query = search.trimmed().toLower();
    if (query.startsWith(u'#'))
        query.remove(0, 1);
    if (query.isEmpty())
        return true;
    return doc.name().toLower().contains(query) || doc.key().toLower() == query;
}

QList<PortDocument> DocumentsTab::_filtered() const
{
    const QString search = m_search ? m_search->text() : QString();
    QList<PortDocument> out;
    for (const PortDocument &doc : m_docs)
        if (matches(doc, search))
            out.append(doc);
    return out;
}

// The closed state is checked first, so once a port is closed neither managing rights nor having
// uploaded the document is enough: only the owner may delete. In an open port, managers may delete
// any document and others only their own; an unknown uploader or a missing account means no.
bool DocumentsTab::_canDelete(const PortDocument &doc) const
{
    if (m_port.isClosed())
        return m_port.role() == u"owner";
    if (m_port.canManage())
        return true;
    const std::optional<Account> &account = m_services->auth().account();
    const std::optional<PortUser> uploader = doc.user();
    return uploader && account && uploader->id() == account->id();
}

QString DocumentsTab::_kind(const QString &kind) const
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    if (kind == u"sheet")
        return l10n.portDocKindSheet();
    if (kind == u"pdf")
        return l10n.portDocKindPdf();
    if (kind == u"image")
        return l10n.commonImage();
    return l10n.commonDocument();
}

QList<_DocumentRow *> DocumentsTab::rows() const
{
    // Tests isHidden(), not isVisible(), so rows are still reported when the card itself is shown
    // but the tab around it is not.
    return m_list && m_card && !m_card->isHidden() ? m_list->rows() : QList<_DocumentRow *>();
}

void DocumentsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns, and must not start the tab.
    if (m_started || event->spontaneous())
        return;
    // Set before _build(), which ends in _refresh(), and that returns at once while this flag is
    // false. The services are looked up here rather than in the constructor because the lookup
    // starts from this widget's place in the tree.
    m_started = true;
    m_services = &AppServicesScope::of(this);
    _build();
    runDetached(className, _load());
}

void DocumentsTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_started) {
        // Every text is made from the catalogue; what was typed stays.
        const QString typed = m_search->text();
        delete m_page;
        delete m_spinner;
        delete m_errorView;
        // The null pointers matter below: _rebuildRows() creates a list only when m_list is null,
        // _refresh() decides by m_errorView whether to make a new error view, and m_upload has to
        // stay null for a closed port.
        m_page = nullptr;
        m_spinner = nullptr;
        m_errorView = nullptr;
        m_card = nullptr;
        m_list = nullptr;
        m_empty = nullptr;
        m_upload = nullptr;
        _build();
        // Should this trigger the field's change signal, _applyFilter() returns early as there is
        // no list yet; _rebuildRows() then filters by the restored text.
        m_search->setText(typed);
        _rebuildRows();
        _refresh();
    }
}

// Creates the spinner, toolbar, count and an empty host for the list. The card with the list is
// added by _rebuildRows(), and the error view by _refresh() when it is needed.
void DocumentsTab::_build()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_spinner = new LoadingSpinner(24, 2.4);
    m_layout->addWidget(m_spinner, 1, Qt::AlignCenter);

    auto *toolbar = new QWidget;
    auto *toolbarLayout = new QHBoxLayout(toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->setSpacing(10);
    AppTextFieldOptions search;
    search.hint = l10n.portDocSearch();
    search.icon = AppIcons::search;
    search.inputAction = TextInputAction::search;
    m_search = new AppTextField(search);
    connect(m_search, &AppTextField::changed, this, [this] { _applyFilter(); });
    toolbarLayout->addWidget(m_search, 1);
    if (!m_port.isClosed()) {
        // Created without an action; _refresh() sets the label and the action according to the
        // uploads under way.
        m_upload = new AppButton(l10n.commonUpload(), {}, AppButtonVariant::primary);
        m_upload->setLeadingIcon(AppIcons::upload);
        toolbarLayout->addWidget(m_upload);
    }
    m_count = new DisplayText(QString(), AppTextStyles::small, &AppColors::textMuted);
    m_listHost = new QWidget;
    m_listLayout = tabColumn(m_listHost);

    QPointer<DocumentsTab> self(this);
    m_page = new PortScroll({toolbar, m_count, m_listHost}, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->_load();
    }, maxWidth);
    m_layout->addWidget(m_page, 1);
    _refresh();
}

// Replaces the documents on success and keeps the old ones on failure, recording the error.
// Because _refresh() shows an error only when there are no documents, a failed reload leaves the
// earlier list on screen. The loading flag is not raised again here, so reloading does not bring
// back the spinner.
QCoro::Task<void> DocumentsTab::_load()
{
    QPointer<DocumentsTab> self(this);
    PortsApi api = m_api;
    try {
        auto loading = api.documents(m_port.id());
        QList<PortDocument> docs = co_await std::move(loading);
        if (!self)
            co_return;
        m_docs = std::move(docs);
        m_error = nullptr;
    } catch (...) {
        if (!self)
            co_return;
        m_error = std::current_exception();
    }
    m_loading = false;
    _rebuildRows();
    _refresh();
}

// Builds a row with its facts joined by dots: kind, size, then the uploader and the age if they
// are known. The row has no parent yet, since the list either adopts it or, when measuring the
// height, deletes it.
_DocumentRow *DocumentsTab::_rowFor(const PortDocument &doc)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QStringList facts = {_kind(doc.kind()), isolated(fileSizeText(doc.size()))};
    if (const std::optional<PortUser> uploader = doc.user())
        facts << isolated(QStringLiteral("@") + uploader->username());
    const QString ago = DateFormatting(this).timeAgo(l10n, doc.createdAt());
    if (!ago.isEmpty())
        facts << ago;
    return new _DocumentRow(doc, facts.join(QStringLiteral(" · ")), _canDelete(doc), this);
}

void DocumentsTab::_rebuildRows()
{
    if (!m_list) {
        m_list = new _DocumentList([this](const PortDocument &doc) { return _rowFor(doc); });
        m_card = new PortCard(std::nullopt, std::nullopt, m_list, 14);
        m_listLayout->addWidget(m_card);
    }
    _applyFilter();
}

void DocumentsTab::_applyFilter()
{
    // There is no list until the first load has finished; whatever was typed before is applied
    // when _rebuildRows() calls this.
    if (!m_started || !m_list)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QString search = m_search->text();
    const QList<PortDocument> shown = _filtered();
    m_list->setDocs(shown);
    // Made anew each time because its text depends on the current search and on whether the port
    // has documents at all.
    delete m_empty;
    m_empty = nullptr;
    if (shown.isEmpty()) {
        if (m_docs.isEmpty())
            m_empty = new EmptyState(AppIcons::folder, l10n.portDocEmptyTitle(),
                                     m_port.isClosed() ? l10n.portDocEmptyClosed() : l10n.portDocEmptyHint());
        else
            m_empty = new EmptyState(AppIcons::search, l10n.portDocNoMatch(search.trimmed()));
        m_listLayout->addWidget(m_empty);
    }
    // Hides the card when nothing matches, so that its empty frame does not stand above the
    // message.
    m_card->setVisible(!shown.isEmpty());
}

// Brings the widgets in line with the loading, error and upload members, and may be called
// repeatedly. The error view exists only while a load has failed with no documents to show: it is
// created on the first failure, updated on another and deleted once that state ends.
void DocumentsTab::_refresh()
{
    if (!m_started)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool failed = m_error && m_docs.isEmpty();
    m_spinner->setVisible(m_loading);
    m_page->setVisible(!m_loading && !failed);
    if (failed && !m_errorView) {
        QPointer<DocumentsTab> self(this);
        m_errorView = new ErrorState(m_error, [self] {
            if (self)
                runDetached(className, self->_load());
        });
        m_layout->addWidget(m_errorView, 1);
    } else if (m_errorView) {
        if (failed) {
            m_errorView->setError(m_error);
        } else {
            delete m_errorView;
            m_errorView = nullptr;
        }
    }
    // Counts all documents of the port, not just those matching the search.
    m_count->setText(l10n.portDocCount(m_docs.size()));
    if (m_upload) {
        if (m_uploading > 0) {
            m_upload->setLabel(l10n.portUploading(m_uploading));
            // Clearing the action keeps a second selection from starting during an upload; the
            // other branch restores it when the count is back at zero.
            m_upload->setAction({});
        } else {
            QPointer<DocumentsTab> self(this);
            m_upload->setLabel(l10n.commonUpload());
            m_upload->setAction([self] {
                if (self)
                    runDetached(className, self->_pick());
            });
        }
    }
}

QCoro::Task<void> DocumentsTab::_open(PortDocument doc)
{
    if (doc.kind() != u"image") {
        co_await _download(doc);
        co_return;
    }
    co_await showImageViewer(this, inlineAddress(doc.url()), doc.name());
}

QCoro::Task<void> DocumentsTab::_download(PortDocument doc)
{
    QPointer<DocumentsTab> self(this);
    // Held in a local because the code after the download still needs the services to open the
    // file, even if the tab has been destroyed by then.
    AppServices *services = m_services;
    bool opened = false;
    try {
        auto fetching = downloadDocument(services->api(), doc.name(), doc.url(), doc.kind() == u"pdf");
        const QString path = co_await std::move(fetching);
        const QFileInfo file(path);
        // Only the kinds the tab uploads go to their application; anything else could run.
        const bool known = uploadExtensions().contains(file.suffix().toLower());
        // A file such as "plan.PDF" is opened itself, as its suffix is compared in lower case,
        // while for an extension not on the list the containing folder is opened instead.
        const QUrl target = QUrl::fromLocalFile(known ? file.absoluteFilePath() : file.absolutePath());
        auto opening = services->opener().open(target, AddressOpener::Purpose::localFile);
        opened = co_await std::move(opening);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
    if (!opened && self)
        showToast(this, L10nContext::l10n(this).portDocOpenFailed(), ToastTone::error);
}

void DocumentsTab::_copyKey(const PortDocument &doc)
{
    const QString key = QStringLiteral("#") + doc.key();
    // The clipboard gets the plain key and only the toast gets the isolated form, so nothing added
    // for text direction ends up in what the user pastes.
    m_services->clipboard().setText(key);
    showToast(this, L10nContext::l10n(this).portKeyCopied(isolated(key)), ToastTone::success);
}

QCoro::Task<void> DocumentsTab::_delete(PortDocument doc)
{
    QPointer<DocumentsTab> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto asking = showConfirm(this, l10n.deleteNamedTitle(isolated(doc.name())), l10n.portDocDeleteMessage(), l10n.deleteLabel(),
                              l10n.cancel(), {.danger = true});
    const bool confirmed = co_await std::move(asking);
    // The tab may have gone while the question was open, so a confirmation alone is not enough to
    // go on.
    if (!confirmed || !self)
        co_return;
    PortsApi api = m_api;
    const qint64 id = doc.id();
    // Kept in this frame: the request runs inside it.
    const ServiceAction action = [api, id]() mutable -> QCoro::Task<void> { co_await api.deleteDocument(id); };
    auto running = runAction(this, action, L10nContext::l10n(this).portDocDeleted(isolated(doc.name())));
    const bool done = co_await std::move(running);
    if (!done || !self)
        co_return;
    // Removed by id, not by position, since a reload or an upload may have changed the list during
    // the request.
    m_docs.removeIf([id](const PortDocument &d) { return d.id() == id; });
    _rebuildRows();
    _refresh();
}

QCoro::Task<void> DocumentsTab::_pick()
{
    // Checked here as well as through the button, because the count rises only after files have
    // been chosen.
    if (m_uploading > 0 || m_port.isClosed())
        co_return;
    QPointer<DocumentsTab> self(this);
    engine::FilePickerOptions options;
    options.title = L10nContext::l10n(this).commonUpload();
    engine::FileTypeFilter filter = FileTypes::documents(L10nContext::l10n(this).portTabDocuments());
    options.filters = {filter};
    options.multiple = true;
    auto picking = m_services->filePicker().pick(options);
    const QStringList paths = co_await std::move(picking);
    if (paths.isEmpty() || !self)
        co_return;
    // All chosen files are counted at once and each finished upload takes one off, so the button
    // for three files goes from 3 to 2 to 1 and then back to its normal label.
    m_uploading += int(paths.size());
    _refresh();
    for (const QString &path : paths) {
        // Files are sent one after another; if the tab is destroyed in between, the remaining ones
        // are not sent.
        if (!self)
            co_return;
        co_await _uploadOne(path);
    }
}

QCoro::Task<void> DocumentsTab::_uploadOne(QString path)
{
    QPointer<DocumentsTab> self(this);
    // The action returns nothing, so the new document comes back through this shared slot, which
    // the closure keeps alive along with this frame. It stays empty when the upload fails.
    auto uploaded = std::make_shared<std::optional<PortDocument>>();
    PortsApi api = m_api;
    const qint64 portId = m_port.id();
    bool done = false;
    const ServiceAction action = [api, portId, path, uploaded]() mutable -> QCoro::Task<void> {
        *uploaded = co_await api.upload(portId, path);
    };
    try {
        auto running = runAction(this, action);
        done = co_await std::move(running);
    } catch (const std::exception &e) {
        // Not the service's error: logged, and the count still drops below.
        logFailure(className, e);
    }
    if (!self)
        co_return;
    m_uploading = std::max(0, m_uploading - 1);
    if (done && *uploaded) {
        // Puts the new document at the top without reloading; the current search still applies, so
        // it may not be among the rows shown.
        m_docs.prepend(**uploaded);
        _rebuildRows();
        // Takes the part after the last slash, so "/home/docs/plan.pdf" is announced as
        // "plan.pdf".
        const QString file = path.section(u'/', -1);
        showToast(this, L10nContext::l10n(this).portUploaded(isolated(file), isolated(QStringLiteral("#") + (*uploaded)->key())),
                  ToastTone::success);
    }
    // Runs after failures too, so the button's count drops and its action returns after the last
    // file.
    _refresh();
}

} // namespace velmora
