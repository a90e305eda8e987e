#pragma once

#include "core/widgets/controls/field_tile.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

namespace velmora {

// A form field that shows a date and opens the date picker; a pick or a clear reaches onChanged
// (none after a clear), a dismissal changes nothing. A disabled field does not open.
class DateField : public FieldTile {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<QDate>)>;

    DateField(const QString &title, std::optional<QDate> value, OnChanged onChanged, const QString &placeholder,
              const QString &clearLabel, std::optional<QDate> first = std::nullopt,
              std::optional<QDate> last = std::nullopt, bool error = false, bool enabled = true,
              QWidget *parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    // The owner shows the new value after onChanged.
    void setDate(std::optional<QDate> date);
    void setFieldEnabled(bool enabled);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _open();
    void _reformat();

    QString m_title;
    std::optional<QDate> m_date;
    OnChanged m_onChanged;
    QString m_clearLabel;
    std::optional<QDate> m_first;
    std::optional<QDate> m_last;
    bool m_enabled;
};

} // namespace velmora
