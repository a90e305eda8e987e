#pragma once

#include "core/widgets/views/state_placeholder.h"

#include <exception>
#include <functional>

namespace velmora {

class AppButton;

// The placeholder of a failed load: a warning on a danger circle, the error's text (the service's
// message, or a text by its kind) and a Retry button that runs the retry action.
class ErrorState : public StatePlaceholder {
    Q_OBJECT
public:
    ErrorState(std::exception_ptr error, std::function<void()> retry, const QMargins &padding = defaultPadding(),
               QWidget *parent = nullptr);

    std::exception_ptr error() const { return m_error; }
    void setError(std::exception_ptr error);
    AppButton *retryButton() const { return m_retry; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retext();

    std::exception_ptr m_error;
    AppButton *m_retry;
};

} // namespace velmora
