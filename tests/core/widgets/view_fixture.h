#pragma once

// A root for view tests: a light theme and the English catalogue above every widget.
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/widget_fixture.h"
#include "l10n/app_localizations.h"

#include <QWidget>

#include <memory>

namespace velmora::test {

class ViewRoot {
public:
    ViewRoot() : m_l10n(lookupAppLocalizations(u"en")), m_window(std::make_unique<QWidget>())
    {
        AppMotion::setEnabled(false);
        m_theme = new ThemeScope(m_window.get(), ThemeMode::light);
        L10nContext::provide(m_window.get(), m_l10n.get());
        m_window->resize(1200, 800);
    }
    ~ViewRoot()
    {
        L10nContext::withdraw(m_window.get(), m_l10n.get());
        m_window.reset();
    }

    QWidget *window() const { return m_window.get(); }

    // Shows w in the window at a width, as tall as it asks unless a height is given.
    template <typename W> W *place(W *w, int width = 800, int height = -1)
    {
        w->setParent(m_window.get());
        w->resize(width, height > 0 ? height : std::max(w->sizeHint().height(), w->minimumSizeHint().height()));
        w->show();
        return w;
    }
    const AppLocalizations &l10n() const { return *m_l10n; }

private:
    std::unique_ptr<AppLocalizations> m_l10n;
    std::unique_ptr<QWidget> m_window;
    ThemeScope *m_theme = nullptr;
};

} // namespace velmora::test
