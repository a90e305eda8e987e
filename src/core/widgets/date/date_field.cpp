/*
 * Shows a date as text in a field tile and asks for a new one through the picker sheet. The tile's
 * action starts the _open coroutine, which awaits the sheet and passes the outcome to the
 * callback. The field's own date changes only through setDate, which also formats the text again.
 */
#include "core/widgets/date/date_field.h"

#include "core/format/date_formatting.h"
#include "core/widgets/date/date_picker_sheet.h"

#include <QEvent>

namespace velmora {

DateField::DateField(const QString &title, std::optional<QDate> value, OnChanged onChanged,
                     const QString &placeholder, const QString &clearLabel, std::optional<QDate> first,
                     std::optional<QDate> last, bool error, bool enabled, QWidget *parent)
    : FieldTile(std::nullopt, placeholder, {}, AppIcons::calendar, parent), m_title(title), m_date(value),
      m_onChanged(std::move(onChanged)), m_clearLabel(clearLabel), m_first(first), m_last(last), m_enabled(enabled)
{
    setError(error);
    setAccessibleLabel(title);
    setFieldEnabled(enabled);
    _reformat();
}

void DateField::setDate(std::optional<QDate> date)
{
    m_date = date;
    _reformat();
}

void DateField::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    setAction(enabled ? Action([this] {
        auto open = _open();
        Q_UNUSED(open); // runs on by itself
    })
                      : Action());
}

void DateField::_reformat()
{
    // None shows the placeholder.
    setValue(m_date ? std::optional<QString>(DateFormatting(this).formatDate(m_date->startOfDay())) : std::nullopt);
}

QCoro::Task<void> DateField::_open()
{
    // The field can be destroyed while the sheet is open, so after the wait its members are
    // reached only through this guarded pointer.
    QPointer<DateField> self(this);
    auto picker = showDatePickerSheet(this, m_title, m_date, m_first, m_last, m_clearLabel);
    const std::optional<DatePickerResult> result = co_await std::move(picker);
    // An empty result is a dismissal; a result whose value is empty is a clear and is still
    // reported.
    if (!self || !result)
        co_return;
    if (self->m_onChanged)
        self->m_onChanged(result->value);
}

void DateField::changeEvent(QEvent *event)
{
    FieldTile::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        _reformat();
}

} // namespace velmora
