#pragma once

#include "features/settings/data/settings_api.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class DisplayText;

// Opens the plan sheet for the signed-in account; onClosed runs when it closes.
void showPlanSheet(QWidget *context, std::function<void()> onClosed = {});

// Free against Premium, one row per limit and perk; the column of the present plan is tinted.
class CompareTable : public QWidget {
    Q_OBJECT
public:
    static constexpr double valueWidth = 84;
    static constexpr double radius = 14;

    CompareTable(const PlanData &plan, bool premium, QWidget *parent = nullptr);

    // Head row first; columns: label, free, premium.
    int rowCount() const { return int(m_cells.size()); }
    QString text(int row, int column) const;
    DisplayText *cell(int row, int column) const { return m_cells.at(row).at(column); }
    bool premium() const { return m_premium; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_premium;
    QList<QList<DisplayText *>> m_cells;
};

// The plan, its use and the comparison; loads when first shown, with a retry after a failure.
class PlanSheet : public QWidget {
    Q_OBJECT
public:
    // openStorage pushes the storage page where the sheet was opened.
    PlanSheet(SettingsApi api, Json limits, bool premium, std::optional<QDateTime> premiumUntil,
              std::function<void()> openStorage, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool hasPlan() const { return m_plan.has_value(); }
    // The view in front: a spinner, the error state or the plan.
    QWidget *view() const { return m_view; }
    CompareTable *table() const { return m_table; }

    void _retry();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _load();
    void rebuild();
    QWidget *planView();
    void openStorage();

    SettingsApi m_api;
    Json m_limits;
    bool m_premium;
    std::optional<QDateTime> m_until;
    std::function<void()> m_openStorage;
    std::optional<PlanData> m_plan;
    std::exception_ptr m_error;
    bool m_started = false;
    bool m_loading = true;
    int m_generation = 0;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
    QPointer<CompareTable> m_table;
};

} // namespace velmora
