#pragma once

#include <QFlags>
#include <QStringView>

namespace velmora {

// The forms a plural message may give; every plural message has Other.
enum class PluralForm : unsigned {
    Zero = 0x01,
    One = 0x02,
    Two = 0x04,
    Few = 0x08,
    Many = 0x10,
    Other = 0x20,
};
Q_DECLARE_FLAGS(PluralForms, PluralForm)
Q_DECLARE_OPERATORS_FOR_FLAGS(PluralForms)

// The form that `count` takes in a message that gives `forms` besides Other:
// an exact 0, 1 or 2 takes the zero, one or two form when the message has it;
// otherwise the CLDR plural category of the count under `localeName` decides,
// falling back to Other (Two to Few first).
PluralForm choosePluralForm(QStringView localeName, double count, PluralForms forms);

} // namespace velmora
