#pragma once

#include "core/run_detached.h"
#include "core/widgets/controls/pressable.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppButton;
class AppFormField;
class AppLocalizations;
class AppTextField;
class DisplayText;

// The page of every sign-in screen: the window's caption strip, the language button at the end
// of a row, and a scrolling body whose centred column (at most 420 wide) holds the logo, the
// title, the subtitle and then the screen's own views.
class AuthError;
class AuthLink;
class LanguageButton;
class WindowCaption;

class AuthFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 420;

    explicit AuthFrame(QWidget *parent = nullptr);
    // A new frame over the whole of page.
    static AuthFrame *fill(QWidget *page);

    // The parts of a sign-in form, each added below what the column holds.
    AuthError *addError();
    // A labelled row around a field, with 14 of space below.
    AppFormField *addRow(AppTextField *input);
    // The main button: full width, large, primary; the links follow after a gap.
    AppButton *addButton(std::function<void()> action);
    AuthLink *addLink(std::function<void()> action);

    QString title() const;
    void setTitle(const QString &title);
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);

    WindowCaption *caption() const { return m_caption; }
    LanguageButton *languageButton() const { return m_language; }
    // The column below the subtitle; the screen adds its views here, in order.
    QVBoxLayout *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The widget that holds the centred column.
    QWidget *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WindowCaption *m_caption;
    LanguageButton *m_language;
    QScrollArea *m_scroll;
    QWidget *m_column;
    DisplayText *m_title;
    DisplayText *m_subtitle;
    QVBoxLayout *m_content;
};

// What the sign-in pages share: a frame over the whole page, texts that follow the language,
// and a field that takes the focus whenever the page comes to the front.
class AuthPage : public QWidget {
    Q_OBJECT
public:
    AuthFrame *frame() const { return m_frame; }

protected:
    explicit AuthPage(QWidget *parent);

    // Puts the state and the texts of the current language on the views.
    virtual void refresh() = 0;
    // After a change of language; refreshes by default.
    virtual void retranslate() { refresh(); }
    // The field that has the focus when the page is shown.
    virtual void focusField() = 0;

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    AuthFrame *const m_frame;
};

// The error box above a form's fields; takes no space without a message.
class AuthError : public QWidget {
    Q_OBJECT
public:
    static constexpr int spaceBelow = 14;

    explicit AuthError(QWidget *parent = nullptr);

    std::optional<QString> message() const { return m_message; }
    void setMessage(std::optional<QString> message);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_message;
    DisplayText *m_text;
};

// A centred text link in the link colour, at least 44 × 44.
class AuthLink : public Pressable {
    Q_OBJECT
public:
    explicit AuthLink(const QString &label = QString(), Action action = {}, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString m_label;
};

struct AuthFieldOptions {
    bool hidden = false;    // a password
    bool next = false;      // Enter moves on to the following field
    bool autofocus = false; // takes the focus when it first appears
};
// The medium one-line field of the sign-in forms. Hidden text stays off the clipboard.
AppTextField *authField(AuthFieldOptions options = {});
// The catalogue above view; null while the view is not placed under one yet.
const AppLocalizations *placedL10n(const QWidget *view);
// Goes back to the page below view, or to the sign-in page when there is none.
void leaveAuthPage(QWidget *view);

// Hidden text stays off the clipboard: besides copying, which the line edit already refuses,
// cutting is refused too, so that the shortcut does not silently delete what was typed.
void keepHiddenTextOffClipboard(AppTextField *field);

} // namespace velmora
