#pragma once

#include "features/tasks/data/person.h"

#include <QList>
#include <QWidget>

namespace velmora {

// Who works on a task: the first `max` people as overlapping round avatars (each covers 30 % of the
// one before, later ones on top), then "+" and how many are not shown. Empty: nothing, no space.
class AssigneeStack : public QWidget {
    Q_OBJECT
public:
    explicit AssigneeStack(QList<Person> people, double size = 22, int max = 3, QWidget *parent = nullptr);

    const QList<Person> &people() const { return m_people; }
    void setPeople(QList<Person> people);
    double avatarSize() const { return m_size; }
    int shown() const;
    // "+2", empty when everybody is shown.
    QString moreText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void place();

    QList<Person> m_people;
    double m_size;
    int m_max;
    QList<QWidget *> m_slots;
    QWidget *m_more = nullptr;
};

} // namespace velmora
