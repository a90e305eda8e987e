#include "features/tasks/presentation/assignee_stack.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/user_avatar.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

constexpr double step = 0.7;      // of the size, from one avatar's start to the next
constexpr double moreWidth = 0.9; // of the size, for the "+" text
constexpr double ringWidth = 1.5;

// The surface-coloured ring over an avatar's edge that sets it off from the one below.
class Ring final : public QWidget {
public:
    explicit Ring(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppThemeContext::colors(this).surface, ringWidth));
        painter.setBrush(Qt::NoBrush);
        const double inset = ringWidth / 2;
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

// "+" and the number not shown, vertically centred. Its box begins where the spacing of the avatars
// would put a next one, which lies under the last avatar, so the text keeps to the box's end and
// stays clear of it.
class More final : public QWidget {
public:
    More(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A count reads "+2" in either direction: isolated left to right.
        const QString isolated = QChar(0x2066) + m_text + QChar(0x2069);
        paint::elidedLine(painter, rect(), isolated, AppTextStyles::caption.withWeight(600).font(),
                          AppThemeContext::colors(this).textMuted, rtl ? Qt::AlignLeft : Qt::AlignRight);
    }

private:
    QString m_text;
};

} // namespace

AssigneeStack::AssigneeStack(QList<Person> people, double size, int max, QWidget *parent)
    : QWidget(parent), m_people(std::move(people)), m_size(size), m_max(max)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void AssigneeStack::setPeople(QList<Person> people)
{
    if (people == m_people)
        return;
    m_people = std::move(people);
    rebuild();
}

int AssigneeStack::shown() const
{
    return int(std::min<qsizetype>(m_people.size(), std::max(m_max, 0)));
}

QString AssigneeStack::moreText() const
{
    const qsizetype hidden = m_people.size() - shown();
    return hidden > 0 ? QStringLiteral("+%1").arg(hidden) : QString();
}

void AssigneeStack::rebuild()
{
    qDeleteAll(m_slots);
    m_slots.clear();
    delete m_more;
    m_more = nullptr;

    QStringList names;
    for (const Person &person : m_people)
        names << person.displayName();
    setAccessibleName(names.join(QStringLiteral(", ")));

    for (int i = 0; i < shown(); ++i) {
        const Person &person = m_people[i];
        auto *slot = new QWidget(this);
        slot->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *avatar = new UserAvatar(person.displayName(), person.photo, m_size, false, slot);
        avatar->setGeometry(0, 0, int(std::ceil(m_size)), int(std::ceil(m_size)));
        auto *ring = new Ring(slot);
        ring->setGeometry(avatar->geometry());
        slot->show();
        m_slots.append(slot);
    }
    if (!moreText().isEmpty()) {
        m_more = new More(moreText(), this);
        m_more->show();
    }
    // Hidden while nobody is assigned. Only its own hiding is undone, and a stack without a parent
    // is never shown, which would make it a window of its own.
    if (m_people.isEmpty())
        hide();
    else if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide) && parentWidget())
        show();
    else if (!parentWidget())
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    updateGeometry();
    place();
}

namespace {
QRect pixels(const QRectF &r)
{
    return QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
}
} // namespace

void AssigneeStack::place()
{
    const QRectF bounds(QPointF(0, 0), QSizeF(sizeHint()));
    for (int i = 0; i < m_slots.size(); ++i) {
        // Later avatars lie on top of earlier ones.
        const QRectF r = paint::visual(layoutDirection(), bounds, QRectF(i * step * m_size, 0, m_size, m_size));
        m_slots[i]->setGeometry(pixels(r));
        m_slots[i]->raise();
    }
    if (m_more) {
        const QRectF r = paint::visual(layoutDirection(), bounds,
                                       QRectF(shown() * step * m_size, 0, moreWidth * m_size, m_size));
        m_more->setGeometry(pixels(r));
        m_more->raise();
    }
}

QSize AssigneeStack::sizeHint() const
{
    const int n = shown();
    if (n == 0)
        return {0, 0};
    double width = (n - 1) * step * m_size + m_size;
    if (!moreText().isEmpty())
        width += moreWidth * m_size;
    return {int(std::ceil(width - 1e-9)), int(std::ceil(m_size))};
}

void AssigneeStack::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

void AssigneeStack::resizeEvent(QResizeEvent *)
{
    place();
}

} // namespace velmora
