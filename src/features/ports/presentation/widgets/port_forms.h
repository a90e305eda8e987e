#pragma once

// What the port pages' forms and dialogs share: texts and boxes made in one line, the typed
// numbers without their group spaces, and the service's field errors by field.

#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/overlays/run_action.h"

#include <QCoroTask>
#include <QMap>
#include <QMargins>
#include <QString>

#include <optional>

class QWidget;

namespace velmora {

class ApiException;
class AppFormField;
class DisplayText;

DisplayText *portText(const QString &value, const TextStyle &style, QColor AppColors::*role, int maxLines = 0);
// An empty box with a row or a column layout.
QWidget *portBox(bool horizontal, int spacing, const QMargins &margins = {});
// Every white-space character removed: "2 500" is "2500".
QString withoutSpaces(QString text);
QMap<QString, QString> fieldErrorMap(const ApiException &error);
// Each row shows the message of its field, or its help when there is none; a row whose field is
// a text field marks that field too.
void markFieldErrors(const QMap<QString, AppFormField *> &rows, const QMap<QString, QString> &errors);

// runAction, where an error that is not the service's is logged under owner and answers false,
// so a form's busy state always ends.
QCoro::Task<bool> runPortAction(QWidget *context, const char *owner, ServiceAction action,
                                std::optional<QString> success = std::nullopt);

} // namespace velmora
