#pragma once

#include "core/theme/app_colors.h"
#include "core/widgets/controls/pressable.h"

#include <QString>

#include <optional>

namespace velmora {

// One limit's use: the label, "used / limit" at the end (always left to right), and a bar of the
// share below. No limit is written "∞" and leaves the bar empty. With an action the whole bar
// is clickable and shows a chevron.
class UsageBar : public Pressable {
    Q_OBJECT
public:
    static constexpr double barHeight = 6;
    static constexpr double lineGap = 8;
    static constexpr double minClickHeight = 44;

    UsageBar(const QString &label, qint64 used, std::optional<qint64> limit, bool bytes, Action action = {},
             QWidget *parent = nullptr);

    // A limit exists and used is at least the limit.
    bool limitReached() const;
    double share() const;
    QString amounts() const;
    QString label() const { return m_label; }
    QColor AppColors::*amountsRole() const;
    QColor AppColors::*fillRole() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    qint64 m_used;
    std::optional<qint64> m_limit;
    bool m_bytes;
};

} // namespace velmora
