#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

// What a user sees cut or piled up in a shown window: a control smaller than its own minimum
// size hint (a wrapped label lower than its text needs at its width), a tab narrower than its
// text, a column narrower than its heading (one of no width is hidden), two visible sibling
// controls over each other, a control outside its window. Each fault is one line naming the
// window's path to the control.
namespace windowfit {

inline QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        name += QStringLiteral(" \"%1\"").arg(button->text().left(30));
    else if (const auto *box = qobject_cast<const QGroupBox *>(w))
        name += QStringLiteral(" \"%1\"").arg(box->title().left(30));
    return name;
}

// Controls whose text or parts must show whole.
inline bool isSizedControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Controls that must not lie over one another.
inline bool isPlacedControl(const QWidget *w)
{
    return isSizedControl(w) || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QGroupBox *>(w)
        || qobject_cast<const QAbstractScrollArea *>(w);
}

// The toolkit's own parts of a composite control (a combo box's edit field, a spin box's
// arrows, a scroll area's bars, a tab bar's scroll buttons) are the composite's business.
inline bool isInternal(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QTabBar *>(p) || p->inherits("ui::UpDownControl"))
            return true;
    }
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// Inside a scroll area the viewport shows a part of its contents; those are not placed
// against the window.
inline bool insideScrollArea(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

inline QStringList faults(QWidget &window)
{
    QStringList out;
    const QRect inside = window.rect();
    const auto children = window.findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w->isWindow() || !w->isVisibleTo(&window) || isInternal(w))
            continue;
        if (isSizedControl(w)) {
            QSize least = w->minimumSizeHint();
            // A tool bar too short for its tools shows the rest behind its extension button,
            // taking that button's room from the tools it shows: a picture still shows whole.
            const auto *tool = qobject_cast<const QToolButton *>(w);
            const auto *bar = qobject_cast<const QToolBar *>(w->parentWidget());
            const auto *more = bar ? bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button")) : nullptr;
            if (tool && more && more->isVisible() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                least = least.boundedTo(tool->iconSize() + QSize(2, 2));
            const auto *label = qobject_cast<const QLabel *>(w);
            const int needHeight = label && label->wordWrap() && !label->text().isEmpty()
                                       ? label->heightForWidth(w->width())
                                       : least.height();
            if (w->width() < least.width() || w->height() < needHeight)
                out << QStringLiteral("%1 is %2x%3, needs %4x%5")
                           .arg(nameOf(w))
                           .arg(w->width())
                           .arg(w->height())
                           .arg(least.width())
                           .arg(needHeight);
        }
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QString text = tabs->tabText(i);
                text.remove(QLatin1Char('&'));
                const int need = tabs->fontMetrics().horizontalAdvance(text);
                const QRect r = tabs->tabRect(i);
                if (r.width() < need || r.right() >= tabs->width())
                    out << QStringLiteral("tab \"%1\" is %2 wide, text needs %3").arg(text).arg(r.width()).arg(need);
            }
        }
        if (auto *header = qobject_cast<QHeaderView *>(w); header && header->orientation() == Qt::Horizontal) {
            for (int i = 0; i < header->count(); ++i) {
                const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
                if (heading.isEmpty() || header->isSectionHidden(i) || header->sectionSize(i) == 0)
                    continue;
                // The header's own measure: the heading in bold (as the current column's
                // shows) within the style's margins.
                const int need = header->sectionSizeHint(i);
                if (header->sectionSize(i) < need)
                    out << QStringLiteral("heading \"%1\" is %2 wide, needs %3")
                               .arg(heading)
                               .arg(header->sectionSize(i))
                               .arg(need);
            }
        }
        if (isPlacedControl(w) && !insideScrollArea(w)) {
            const QRect onWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
            if (!inside.contains(onWindow))
                out << QStringLiteral("%1 lies outside its window").arg(nameOf(w));
            const QObjectList &siblings = w->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
                auto *other = qobject_cast<QWidget *>(siblings.at(i));
                if (!other || other->isWindow() || !other->isVisibleTo(&window)
                    || !isPlacedControl(other) || isInternal(other))
                    continue;
                if (w->geometry().intersects(other->geometry()))
                    out << QStringLiteral("%1 overlaps %2").arg(nameOf(w), nameOf(other));
            }
        }
    }
    return out;
}

// Runs body with the application font at factor times its size; the font comes back after.
inline void withFontScale(double factor, const std::function<void()> &body)
{
    const QFont saved = QApplication::font();
    QFont scaled = saved;
    if (scaled.pointSizeF() > 0)
        scaled.setPointSizeF(saved.pointSizeF() * factor);
    else
        scaled.setPixelSize(qRound(saved.pixelSize() * factor));
    QApplication::setFont(scaled);
    body();
    QApplication::setFont(saved);
}

} // namespace windowfit
