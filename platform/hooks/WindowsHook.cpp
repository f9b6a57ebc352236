/*
 * Offers key presses to the installed clients from an application event filter, and reports
 * activation changes to window-message clients. A key can arrive twice, as ShortcutOverride and
 * then as KeyPress: the clients are asked at the first, and m_decision carries their answer to the
 * second. m_delivery does the same for a single event seen again at parent widgets. The filter is
 * on the application only while hooks are installed.
 */
#include "platform/hooks/WindowsHook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

WindowsHook &objWindowsHook()
{
    // Never deleted, so the reference stays valid until the process ends.
    static WindowsHook *hook = new WindowsHook;
    return *hook;
}

void WindowsHook::InstallHook(int kind, IWindowsHook *client)
{
    if (!client || isInstalled(kind, client))
        return;
    m_hooks.push_back({kind, client});
    updateFilter();
}

void WindowsHook::RemoveHook(int kind, IWindowsHook *client)
{
    std::erase_if(m_hooks, [&](const Hook &h) { return h.kind == kind && h.client == client; });
    updateFilter();
}

bool WindowsHook::isInstalled(int kind, IWindowsHook *client) const
{
    return std::any_of(m_hooks.begin(), m_hooks.end(),
                       [&](const Hook &h) { return h.kind == kind && h.client == client; });
}

void WindowsHook::reportActivation(bool active)
{
    HookKeyInfo info;
    info.message = ActivateApp;
    info.wParam = active ? 1 : 0;
    offer(WindowMessage, info);
}

void WindowsHook::updateFilter()
{
    // Connected once and kept, even after the last window-message hook goes; offer then finds no
    // client to call. Without a QGuiApplication the flag stays false and the next install or
    // removal tries again.
    if (!m_watchingState && std::any_of(m_hooks.begin(), m_hooks.end(), [](const Hook &h) { return h.kind == WindowMessage; })) {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            m_watchingState = true;
            connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                reportActivation(state == Qt::ApplicationActive);
            });
        }
    }
    const bool want = !m_hooks.empty() && QCoreApplication::instance();
    if (want == m_filtering)
        return;
    m_filtering = want;
    if (want)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    m_decision = Decision();
}

bool WindowsHook::offer(const QKeyEvent &event)
{
    HookKeyInfo info;
    info.key = event.key();
    info.modifiers = event.modifiers();
    info.down = true;
    info.alt = event.modifiers().testFlag(Qt::AltModifier);
    return offer(Keyboard, info);
}

bool WindowsHook::offer(int kind, const HookKeyInfo &info)
{
    // Newest first; a client may remove hooks (its own or others') while it runs.
    const std::vector<Hook> hooks = m_hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        // The copy keeps the loop valid while m_hooks changes, and this check skips a client
        // removed by one called before it. A client installed meanwhile waits for the next event.
        if (it->kind != kind || !isInstalled(it->kind, it->client))
            continue;
        bool consume = false;
        it->client->IWindowsHook_HookProc(kind, info, consume);
        if (consume && kind == Keyboard)
            return true;
    }
    return false;
}

bool WindowsHook::eventFilter(QObject *watched, QEvent *event)
{
    // Only events sent to widgets count: the filter also sees a key on its way through the
    // window that holds the widget.
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType()
        || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyRelease) {
        // m_delivery recognises an event by its address, which a later event may reuse, so a
        // release forgets it.
        m_delivery = Delivery();
        return false;
    }

    bool consumed = false;
    // A press that a line edit ignores comes here again for the dialog around it; the receiver's
    // ancestors get the first answer without a second call to the clients.
    if (m_delivery.event == event && m_delivery.type == type && m_delivery.receiver
        && (widget == m_delivery.receiver || widget->isAncestorOf(m_delivery.receiver))) {
        consumed = m_delivery.consumed;
    } else if (type == QEvent::ShortcutOverride) {
        // The shortcut check comes before the press: decide here, so that a swallowed key
        // triggers no shortcut, and keep the decision for the press that follows.
        consumed = offer(*key);
        m_decision = {key->key(), key->modifiers(), consumed, true};
        m_delivery = {event, type, widget, consumed};
    } else {
        // The stored answer serves one press of the same key and modifiers; a press with no
        // matching shortcut check is offered now.
        if (m_decision.valid && m_decision.key == key->key() && m_decision.modifiers == key->modifiers())
            consumed = m_decision.consumed;
        else
            consumed = offer(*key);
        m_decision = Decision();
        m_delivery = {event, type, widget, consumed};
    }
    if (type == QEvent::ShortcutOverride) {
        // Accepting a ShortcutOverride tells Qt to fire no shortcut and send the key as a
        // KeyPress, which the true returned below then stops.
        if (consumed)
            key->accept();
        return false;
    }
    return consumed;
}
