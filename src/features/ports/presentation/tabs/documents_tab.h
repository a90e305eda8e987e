#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>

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

private:
    PortDocument m_doc;
    QWidget *m_name;
    QWidget *m_key;
    QWidget *m_download;
    QWidget *m_delete = nullptr;
};

// The rows in one column with a divider line between each two shown ones.
class _DocumentList : public QWidget {
    Q_OBJECT
public:
    explicit _DocumentList(QWidget *parent = nullptr);
    void add(_DocumentRow *row);
    const QList<_DocumentRow *> &all() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QList<_DocumentRow *> m_rows;
};

} // namespace velmora
