#pragma once

#include "core/format/input_formatter.h"
#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace velmora {

class ActivationFocusGuard;
class ToolbarFollower;

// The height of a single-line field outside toolbars.
enum class AppFieldSize { md };
QString enumText(AppFieldSize size);
double heightOf(AppFieldSize size);

// What the keyboard offers (input-method hints on the desktop).
enum class KeyboardType { text, multiline, number, decimalNumber, phone, email, url };
// The keyboard's action key: done and search submit, next submits and moves focus on.
enum class TextInputAction { done, next, search, newline };
enum class TextCapitalization { none, words, sentences };

struct AppTextFieldOptions {
    QString hint;
    std::optional<AppIcons> icon;
    QWidget *suffix = nullptr; // a button or a row of controls after the text; the field takes it over
    AppFieldSize size = AppFieldSize::md;
    bool error = false;
    std::optional<KeyboardType> keyboard;
    std::vector<std::shared_ptr<const InputFormatter>> formatters;
    std::optional<TextInputAction> inputAction;
    bool autofocus = false;
    std::optional<QColor> fill;
    int maxLines = 1; // more than 1 is a multi-line field, always that many lines high
    std::optional<QMarginsF> padding;
    bool readOnly = false;
    TextCapitalization capitalization = TextCapitalization::none;
    bool autocorrect = true;
    bool obscure = false; // one "•" per character; never revealed by the field itself
    bool sensitive = false; // a code or key shown as typed, still kept out of input-method learning
};

// The text input of every form: a rounded frame whose border shows focus and error, an optional
// icon before the text and a suffix after it. A click anywhere on the frame focuses the input.
// A single-line field takes the toolbar's height inside a toolbar, in a 44-high hit area.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    explicit AppTextField(AppTextFieldOptions options = {}, QWidget *parent = nullptr);
    ~AppTextField() override;

    struct NumberOptions {
        int decimals = 2;
        QString hint;
        std::optional<AppIcons> icon;
        bool readOnly = false;
        bool error = false;
    };
    // A field for decimal numbers: digits grouped while typing, at most `decimals` fraction digits.
    static AppTextField *number(const NumberOptions &options, QWidget *parent = nullptr);

    QString text() const;
    // Also runs the formatters, as an edit would.
    void setText(const QString &text);
    bool hasError() const { return m_options.error; }
    void setError(bool error);
    void setHint(const QString &hint);
    bool isMultiLine() const { return m_options.maxLines > 1; }
    // A multi-line field becomes this many lines high (2 or more); a single-line field stays one.
    void setLineCount(int lines);
    const AppTextFieldOptions &options() const { return m_options; }

    // The editor inside: a QLineEdit for one line, a QPlainTextEdit for several.
    QWidget *input() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_plain; }
    bool inputHasFocus() const;

    struct Look {
        QRectF frame;
        double radius;
        double borderWidth;
        QColor border;
        QColor fill;
    };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After every edit by the user, with the formatted text.
    void changed(const QString &text);
    // The input action was triggered (Enter in a single-line field).
    void submitted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLine();
    void buildPlain();
    void restyleInput();
    void place();
    void restyle();
    void formatPlain();
    QMarginsF padding() const;
    double frameHeight() const;
    bool inToolbar() const;

    AppTextFieldOptions m_options;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    ToolbarFollower *m_toolbar = nullptr;
    ActivationFocusGuard *m_focusGuard = nullptr;
    AnimatedValue m_height;
    AnimatedValue m_focus;
    AnimatedValue m_error;
    bool m_formatting = false;
    bool m_autofocusDone = false;
    TextEditValue m_plainValue;
};

} // namespace velmora
