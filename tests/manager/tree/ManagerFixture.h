#pragma once

#include "documents/DocumentRegistry.h"
#include "manager/SessionTreeView.h"
#include "manager/frmManager.h"
#include "manager/modTreeView.h"
#include "preferences/clsProgramPreferences.h"
#include "model/modSessionFile.h"
#include "tests/documents/FakeDocuments.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// An open session window that records when its own property sheet is asked for.
class ManagerSessionDocument : public FakeSessionDocument
{
public:
    explicit ManagerSessionDocument(QStringList &log) : FakeSessionDocument(log), m_record(log) {}
    void OpenSessionProperties() override { m_record.append(QStringLiteral("properties ") + sessionFile); }

private:
    QStringList &m_record;
};

// A temporary session folder, the real manager window offscreen, and open documents as
// fakes in the document registry.
class ManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + QStringLiteral("/Sessions");
        QDir().mkpath(dir);
        objPreferences.SessionDirectory = dir;
        objPreferences.LoadSessionsOnStartup.clear();
        objPreferences.SessionManagerExpanded.reset();
        objPreferences.SessionManager = clsSessionManagerSettings();
        DocumentWindows.reset();
    }
    void TearDown() override
    {
        manager.reset();
        fakes.clear();
        DocumentWindows.reset();
        objPreferences.LoadSessionsOnStartup.clear();
        objPreferences.SessionManagerExpanded.reset();
    }

    QString path(const QString &rel) const { return dir + QLatin1Char('/') + rel; }

    void folder(const QString &rel) { QDir().mkpath(path(rel)); }

    // A session file written by the session writer; adjust sets what the case needs.
    void session(const QString &rel, qint16 method = 0, const std::function<void(clsSession &)> &adjust = {})
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = path(rel);
        s->ConnectionMethod = method;
        if (adjust)
            adjust(*s);
        ASSERT_TRUE(WriteSessionFile(*s)) << rel.toStdString();
    }

    void file(const QString &rel, const QByteArray &bytes)
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // An open session window showing rel.
    void openDocument(const QString &rel)
    {
        auto fake = std::make_unique<ManagerSessionDocument>(log);
        fake->sessionFile = path(rel);
        fake->tType = 4;
        const qint32 id = DocumentWindows.freeSlot();
        fake->DocumentID = id;
        DocumentWindows.put(id, fake.get());
        fakes.push_back(std::move(fake));
    }

    frmManager &make()
    {
        manager = std::make_unique<frmManager>();
        return *manager;
    }

    // Waits for the running walk to end.
    void waitWalk(frmManager &m)
    {
        if (!m.populating())
            return;
        QSignalSpy spy(&m, &frmManager::populated);
        ASSERT_TRUE(spy.wait(10000));
    }

    frmManager &loaded()
    {
        frmManager &m = make();
        m.LoadPreferences();
        waitWalk(m);
        return m;
    }

    // The texts of a node's children, in order.
    static QStringList children(QTreeWidgetItem *node)
    {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i)
            texts.append(node->child(i)->text(0));
        return texts;
    }

    // Every node's Key, relative to the session folder, in the tree's order.
    QStringList keys(frmManager &m) const
    {
        QStringList all;
        for (QTreeWidgetItemIterator it(m.tvClients()); *it; ++it)
            all.append(TreeNode::key(*it).mid(dir.size()));
        return all;
    }

    QTemporaryDir tmp;
    QString dir;
    QStringList log;
    std::vector<std::unique_ptr<FakeSessionDocument>> fakes;
    std::unique_ptr<frmManager> manager;
};
