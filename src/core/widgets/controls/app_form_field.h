#pragma once

#include <QMap>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace velmora {

class TextBlock;

// A form row: the label (with " *" when required), the field, and under it the error or else the
// help text. An error that is present but empty shows no line at all, not even the help.
class AppFormField : public QWidget {
    Q_OBJECT
public:
    AppFormField(const QString &label, QWidget *field, QWidget *parent = nullptr);

    QString label() const;
    void setLabel(const QString &label);
    QWidget *field() const { return m_field; }
    std::optional<QString> error() const { return m_error; }
    void setError(std::optional<QString> error);
    std::optional<QString> help() const { return m_help; }
    void setHelp(std::optional<QString> help);
    bool isRequired() const { return m_required; }
    void setRequired(bool required);

    // The line under the field: none, or its text and whether it is the error.
    struct Message {
        QString text;
        bool isError;
    };
    std::optional<Message> message() const;

    TextBlock *labelView() const { return m_label; }
    TextBlock *messageView() const { return m_message; }

private:
    void refresh();

    QVBoxLayout *m_layout;
    TextBlock *m_label;
    QWidget *m_field;
    TextBlock *m_message;
    std::optional<QString> m_error;
    std::optional<QString> m_help;
    bool m_required = false;
};

class AppTextField;

// The service's message for key under the row, with the field marked; both cleared without one.
void showFieldError(AppFormField *row, AppTextField *field, const QMap<QString, QString> &errors, const QString &key);

} // namespace velmora
