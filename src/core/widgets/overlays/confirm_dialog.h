#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace velmora {

class AppButton;
class AppTextField;

struct ConfirmOptions {
    bool danger = false; // the confirm button in the danger variant
    bool math = false;   // the confirm button stays locked until the sum of two numbers is typed
};

// Whether the answer unlocks the confirm button: always without the sum, else when the answer,
// with surrounding white space removed, reads as a whole number equal to a + b.
bool confirmUnlocked(bool math, int a, int b, const QString &answer);

// The content of the confirmation dialog. The two numbers are drawn once, from 2 to 9.
class ConfirmDialog : public QWidget {
    Q_OBJECT
public:
    ConfirmDialog(const QString &title, const QString &message, const QString &confirmLabel,
                  const QString &cancelLabel, ConfirmOptions options, QWidget *parent = nullptr);

    int a() const { return m_a; }
    int b() const { return m_b; }
    bool isUnlocked() const;
    AppButton *confirmButton() const { return m_confirm; }
    AppButton *cancelButton() const { return m_cancel; }
    AppTextField *answerField() const { return m_answer; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void confirm();
    void relock();

    ConfirmOptions m_options;
    int m_a;
    int m_b;
    AppButton *m_confirm = nullptr;
    AppButton *m_cancel = nullptr;
    AppTextField *m_answer = nullptr;
};

// Asks the user to confirm one action in a small modal; true only when it was confirmed
// (false for cancel, Escape, the scrim and the close button).
QCoro::Task<bool> showConfirm(QWidget *context, const QString &title, const QString &message,
                              const QString &confirmLabel, const QString &cancelLabel, ConfirmOptions options = {});

} // namespace velmora
