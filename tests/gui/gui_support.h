#pragma once
// Shared by the window tests: a stand-in for the native services, NC1 piece texts, a
// reader that serves texts by file name without touching the disk, and a shown window.

#include <QCheckBox>
#include <QComboBox>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <workbench/services.h>
#include <workbench/workbench.h>
#include "file_list/file_list_view.h"
#include "file_list/file_loader.h"
#include "file_list/file_panel.h"
#include "kit/number_field.h"

namespace korvane::test {

// Waits for the outcome of the merge run that `start` begins ("Fusionner" pressed, or
// mergeRun called), and for the layout it asks for. False when none came.
template <typename F>
bool awaitMerge(Workbench& wb, F&& start) {
    QSignalSpy done(&wb, &Workbench::mergeFinished);
    start();
    const bool finished = done.count() > 0 || done.wait(30000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return finished;
}

inline bool runMergeAndWait(Workbench& wb) {
    return awaitMerge(wb, [&] { wb.mergeRun(); });
}

class FakeServices final : public Services {
public:
    void saveFile(FileToSave file, QObject*, WriteDone) override {
        calls.append(QStringLiteral("saveFile:") + file.name);
    }
    void saveInFolder(const QString& folder, std::vector<FileToSave>, QObject*, WriteDone) override {
        calls.append(QStringLiteral("saveInFolder:") + folder);
    }
    void saveInSubFolders(const QString& folder, std::vector<FolderToSave>, QObject*, WriteDone) override {
        calls.append(QStringLiteral("saveInSubFolders:") + folder);
    }
    void saveFileDialog(const QString& name, const QString&, const QString&, QObject*,
                        PathDone done) override {
        calls.append(QStringLiteral("saveFileDialog:") + name);
        if (savedPath)
            done(*savedPath);
    }
    void openFileDialog(const QString& title, const QString&, const QString&, QObject*, PathDone) override {
        calls.append(QStringLiteral("openFileDialog:") + title);
    }
    void pickFolder(const QString& title, QObject*, PathDone done) override {
        calls.append(QStringLiteral("pickFolder:") + title);
        if (pickedFolder)
            done(*pickedFolder);
    }
    QStringList calls;
    std::optional<QString> pickedFolder; // set: the folder picker answers with it at once
    std::optional<QString> savedPath;    // set: the save dialog answers with it at once
};

struct PieceText {
    std::string pos = "A1";
    std::string profile = "IPE200";
    std::string material = "S355";
    std::string length = "1000";
    std::string qty = "1";
    std::string webStart = "0";
    std::string webEnd = "0";
    std::string flangeStart = "0";
    std::string flangeEnd = "0";
    std::string extraBlocks; // appended after the hole block, before EN
};

// A small but complete piece file: header, one hole 50 mm from the start, EN.
inline std::string pieceText(const PieceText& p) {
    std::string t = "ST\r\n** piece\r\n  ORD1\r\n  DRW1\r\n  1\r\n  " + p.pos + "\r\n  " + p.material +
                    "\r\n  " + p.qty + "\r\n  " + p.profile + "\r\n  I\r\n  " + p.length +
                    "\r\n  200\r\n  100\r\n  8.5\r\n  5.6\r\n  12\r\n  22.4\r\n  0.77\r\n  " + p.webStart +
                    "\r\n  " + p.webEnd + "\r\n  " + p.flangeStart + "\r\n  " + p.flangeEnd +
                    "\r\nBO\r\n  v  50.00  40.00  22.00\r\n" + p.extraBlocks + "EN\r\n";
    return t;
}

inline std::string pieceText(const std::string& pos, const std::string& length = "1000") {
    PieceText p;
    p.pos = pos;
    p.length = length;
    return pieceText(p);
}

// Serves the text registered under a file's name at once; names not registered read as
// unreadable files.
class TextReader {
public:
    void add(const QString& name, const std::string& text) { (*m_texts)[name] = text; }
    FileReadFn fn() const {
        auto texts = m_texts;
        return [texts](const QString&, const QString& name, CodePageChoice codePage) {
            const auto it = texts->constFind(name);
            FileEntry e = it == texts->constEnd() ? makeUnreadableEntry(0, name.toStdString())
                                                  : makeFileEntry(0, name.toStdString(), *it, codePage);
            return QtFuture::makeReadyFuture(std::move(e));
        };
    }

private:
    std::shared_ptr<QHash<QString, std::string>> m_texts = std::make_shared<QHash<QString, std::string>>();
};

// A reader whose reads complete only when the test says so.
class HeldReader {
public:
    FileReadFn fn() {
        auto pending = m_pending;
        return [pending](const QString&, const QString& name, CodePageChoice) {
            auto promise = std::make_shared<QPromise<FileEntry>>();
            promise->start();
            pending->append({name, promise});
            return promise->future();
        };
    }
    int pending() const { return static_cast<int>(m_pending->size()); }
    // Completes the read of `name` with the given text.
    bool complete(const QString& name, const std::string& text) {
        for (qsizetype i = 0; i < m_pending->size(); ++i) {
            if ((*m_pending)[i].first != name)
                continue;
            auto promise = (*m_pending)[i].second;
            m_pending->removeAt(i);
            promise->addResult(makeFileEntry(0, name.toStdString(), text));
            promise->finish();
            return true;
        }
        return false;
    }

private:
    using Pending = QList<std::pair<QString, std::shared_ptr<QPromise<FileEntry>>>>;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
};

// A window shown at its usual size over the given services, reading piece files through a
// TextReader; tests derive from it to add their own steps.
template <typename ServicesT = FakeServices>
struct ShownWindow {
    ServicesT services;
    Workbench wb{services};
    TextReader reader;

    ShownWindow() {
        wb.loader()->setReader(reader.fn());
        wb.resize(1000, 860);
        wb.show();
    }
    // Loads `count` one-piece files P0.nc1, P1.nc1, … (the text of each from its mark, "P0",
    // "P1", …) and cuts one piece a bar: 1500 mm stock, the pieces spread over the bars.
    // False when the window did not show or the files did not all load.
    template <typename TextOf>
    bool loadOnePieceABar(int count, TextOf&& textOf) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("P%1.nc1").arg(i);
            reader.add(name, textOf("P" + std::to_string(i)));
            paths.append(QStringLiteral("/x/") + name);
        }
        if (!QTest::qWaitForWindowExposed(&wb))
            return false;
        wb.handleFiles(paths);
        if (!QTest::qWaitFor([&] { return wb.files().size() == std::size_t(count); }, 10000))
            return false;
        auto* stock = find<QComboBox>("stockSel");
        stock->setCurrentIndex(stock->findData(QStringLiteral("custom")));
        find<NumberField>("stockCustom")->setText(QStringLiteral("1500"));
        find<QCheckBox>("autoSplit")->setChecked(true);
        return true;
    }
    // The control with this object name; stops the test when there is none.
    template <typename T>
    T* find(const char* id) const {
        T* w = wb.findChild<T*>(QLatin1String(id));
        if (!w)
            qFatal("no control %s", id);
        return w;
    }
};

// Clicks a part of a row of the file list (a button, the quantity field) as the user does.
inline void clickPart(Workbench& wb, int row, RowPart part) {
    FileListView* view = wb.filePanel()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->partRect(row, part).center());
}

inline QStringList names(const std::vector<FileEntry>& files) {
    QStringList list;
    for (const auto& f : files)
        list.append(QString::fromStdString(f.name));
    return list;
}

// Shows one panel at the column's width, so that its drawings take their real base width.
// The host window has no layout of its own: the panel's fixed-height parts do not resize it.
template <class PanelT>
struct PanelHost {
    QWidget host;
    PanelT& panel = *new PanelT(&host);
    PanelHost() {
        host.resize(860, 900);
        panel.setGeometry(0, 0, 860, 900);
        panel.show(); // the window shows it while it has something to show
        host.show();
    }
};

} // namespace korvane::test
