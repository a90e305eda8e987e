#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppButton;
class AppLocalizations;
class AppServices;
class AppTextField;
class DisplayText;
class EmptyState;
class ErrorState;
class LoadingSpinner;
class PortScroll;
class _DocumentList;
class _DocumentRow;

// The documents of a port: newest uploads first, filtered by name or key as the user types, with
// upload, open, download, copying a key for the chat and deleting where the user may.
class DocumentsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxWidth = 1200;

    DocumentsTab(Port port, PortsApi api, QWidget *parent = nullptr);
    ~DocumentsTab() override;

    // The extensions the upload offers; only files of these kinds open in their application.
    static const QStringList &uploadExtensions();
    // Whether a query (blanks around and one leading "#" dropped, any case) keeps a document:
    // its name contains the query, or its key equals it.
    static bool matches(const PortDocument &doc, const QString &search);

    const QList<PortDocument> &docs() const { return m_docs; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return bool(m_error); }
    int uploading() const { return m_uploading; }
    AppTextField *searchField() const { return m_search; }
    AppButton *uploadButton() const { return m_upload; }
    DisplayText *countLine() const { return m_count; }
    // The rows shown now, in order.
    QList<_DocumentRow *> rows() const;
    // The empty or no-match state shown now, null when the list shows.
    EmptyState *emptyState() const { return m_empty; }
    ErrorState *errorState() const { return m_errorView; }

    QCoro::Task<void> _load();
    QList<PortDocument> _filtered() const;
    bool _canDelete(const PortDocument &doc) const;
    QString _kind(const QString &kind) const;
    QCoro::Task<void> _open(PortDocument doc);
    QCoro::Task<void> _download(PortDocument doc);
    void _copyKey(const PortDocument &doc);
    QCoro::Task<void> _delete(PortDocument doc);
    QCoro::Task<void> _pick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _build();
    _DocumentRow *_rowFor(const PortDocument &doc);
    void _rebuildRows();
    void _applyFilter();
    void _refresh();
    QCoro::Task<void> _uploadOne(QString path);

    Port m_port;
    PortsApi m_api;
    AppServices *m_services = nullptr;
    QList<PortDocument> m_docs;
    std::exception_ptr m_error;
    bool m_loading = true;
    int m_uploading = 0;
    bool m_started = false;

    QVBoxLayout *m_layout;
    LoadingSpinner *m_spinner = nullptr;
    ErrorState *m_errorView = nullptr;
    PortScroll *m_page = nullptr;
    AppTextField *m_search = nullptr;
    AppButton *m_upload = nullptr;
    DisplayText *m_count = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_card = nullptr;
    _DocumentList *m_list = nullptr;
    EmptyState *m_empty = nullptr;
};

// One document: its kind tile, the name over its facts (opens it), the key chip (copies it), the
// download button and, where the user may, the delete button.
class _DocumentRow : public QWidget {
    Q_OBJECT
public:
    _DocumentRow(const PortDocument &doc, const QString &subtitle, bool canDelete, DocumentsTab *tab);

    const PortDocument &doc() const { return m_doc; }
    QWidget *nameBlock() const { return m_name; }
    QWidget *keyChip() const { return m_key; }
    QWidget *downloadButton() const { return m_download; }
    // Null where the user may not delete.
    QWidget *deleteButton() const { return m_delete; }
    // Every line of a row is one line high: its height does not depend on its width, so a long
    // list lays out without asking each row for a height per width.
    bool hasHeightForWidth() const override { return false; }

private:
    PortDocument m_doc;
    QWidget *m_name;
    QWidget *m_key;
    QWidget *m_download;
    QWidget *m_delete = nullptr;
};

// The documents one below the other, a divider line between each two. Only the rows near the
// part the scroll area shows exist as widgets, so a long list filters and lays out at the cost
// of a screenful; every row is one line of name over one line of facts, all of one height.
class _DocumentList : public QWidget {
    Q_OBJECT
public:
    using MakeRow = std::function<_DocumentRow *(const PortDocument &)>;
    // Rows made beyond the shown part, above and below.
    static constexpr int spareRows = 8;

    explicit _DocumentList(MakeRow makeRow, QWidget *parent = nullptr);
    void setDocs(QList<PortDocument> docs);
    const QList<PortDocument> &docs() const { return m_docs; }
    // The rows that exist now, in the list's order.
    QList<_DocumentRow *> rows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _place();
    int _rowHeight();

    MakeRow m_make;
    QList<PortDocument> m_docs;
    QMap<int, _DocumentRow *> m_rows; // by index in m_docs
    int m_rowHeight = 0;
    QPointer<QScrollArea> m_area;
};

} // namespace velmora
