#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppTextField;
class DisplayText;
class SelectTile;

// The zone ids the account can choose from: UTC first, then the rest in alphabetical order.
const QStringList &timezoneIds();
// The sheet's body: 0.6 of the window's height, within 240..520.
int timezoneSheetHeight(int windowHeight);
// The ids offered for a search: a current id outside the list first; a space in the query matches "_".
QStringList timezoneMatches(const QString &current, const QString &search);

// Opens the sheet for the current zone id (empty when none) and answers the chosen id, none when dismissed.
QCoro::Task<std::optional<QString>> showTimezoneSheet(QWidget *context, QString current);

// A search field over the zone list; tapping a zone closes the modal with its id.
class TimezoneSheet : public QWidget {
    Q_OBJECT
public:
    explicit TimezoneSheet(QString current, int windowHeight, QWidget *parent = nullptr);

    AppTextField *searchField() const { return m_search; }
    void setSearch(const QString &text);
    // The ids shown, in order, and their tiles.
    const QStringList &shownIds() const { return m_shown; }
    const QList<SelectTile *> &tiles() const { return m_tiles; }
    // "Nothing found", shown when no id matches.
    DisplayText *emptyText() const { return m_empty; }

private:
    void rebuild();

    QString m_current;
    QString m_query;
    QStringList m_shown;
    AppTextField *m_search;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list = nullptr;
    QList<SelectTile *> m_tiles;
    QPointer<DisplayText> m_empty;
};

} // namespace velmora
