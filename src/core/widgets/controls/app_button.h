#pragma once

#include "core/icons/app_icons.h"
#include "core/widgets/paint/animation.h"
#include "core/widgets/paint/focus_ring.h"
#include "core/widgets/controls/pressable.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

namespace velmora {

class ToolbarFollower;

enum class AppButtonVariant { primary, secondary, ghost, danger, dangerSoft };
enum class AppButtonSize { sm, md, lg };

// "AppButtonVariant." / "AppButtonSize." followed by the member name.
QString enumText(AppButtonVariant variant);
QString enumText(AppButtonSize size);

struct AppButtonMetrics {
    double baseHeight;
    double minHeight;
    double paddingX;
    double fontSize;
    double radius;
    double iconSize;

    static const AppButtonMetrics &of(AppButtonSize size);
    // Outside toolbars a button is drawn at the larger of its two heights.
    double height() const { return baseHeight > minHeight ? baseHeight : minHeight; }
};

// The text button of every screen, with optional leading and trailing icons. A loading button shows
// a spinner and cannot be clicked, but keeps full opacity; a button without an action is dimmed.
// Inside a toolbar it is drawn at the toolbar's height in a 44-high hit area.
class AppButton : public Pressable {
    Q_OBJECT
public:
    explicit AppButton(const QString &label, Action action = {}, AppButtonVariant variant = AppButtonVariant::primary,
                       AppButtonSize size = AppButtonSize::md, QWidget *parent = nullptr);
    ~AppButton() override;

    void setAction(Action action) override;
    // Whether an action was given (a loading button has one but does not pass it on).
    bool hasGivenAction() const { return bool(m_action); }

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    AppButtonVariant variant() const { return m_variant; }
    void setVariant(AppButtonVariant variant);
    AppButtonSize buttonSize() const { return m_size; }
    void setButtonSize(AppButtonSize size);
    std::optional<AppIcons> leadingIcon() const { return m_leading; }
    void setLeadingIcon(std::optional<AppIcons> icon);
    std::optional<AppIcons> trailingIcon() const { return m_trailing; }
    void setTrailingIcon(std::optional<AppIcons> icon);
    bool expands() const { return m_expand; }
    void setExpand(bool expand);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    // What the button draws now (animated values at their current point).
    struct Look {
        QRectF box;
        double radius;
        double padding;
        double opacity;
        QColor fill;
        QColor foreground;
        double ringWidth; // 0 without focus
        QColor ringColor;
    };
    Look look() const;
    // The place of the label, the spinner and the icons, in the current layout direction.
    struct Content {
        std::optional<QRectF> lead; // spinner or leading icon
        QRectF label;
        std::optional<QRectF> trail;
        bool spinner = false;
    };
    Content content() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void pressStateChanged(const PressState &state) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restyle();
    void passAction();
    void updateSpinner();
    void updateRing();
    double contentWidth(double labelWidth) const;
    double leadSize() const;
    QFont labelFont() const;
    double targetHeight() const;

    QString m_label;
    Action m_action;
    AppButtonVariant m_variant;
    AppButtonSize m_size;
    std::optional<AppIcons> m_leading;
    std::optional<AppIcons> m_trailing;
    bool m_expand = false;
    bool m_loading = false;

    ToolbarFollower *m_toolbar;
    AnimatedValue m_height;
    AnimatedValue m_padding;
    AnimatedValue m_radius;
    AnimatedValue m_highlight;
    AnimatedValue m_focus;
    AnimatedValue m_opacity;
    OutsideRing m_ring;
    QTimer m_spinTimer;
    QElapsedTimer m_spinClock;
};

} // namespace velmora
