#include <shell/save_runner.h>

#include <QDir>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <core/error.h>
#include <core/text/decode.h>
#include <save/save.h>

namespace korvane::shell {
namespace {

// The bytes written for a text: throws korvane::Error naming the file when a character has no
// byte in the file's code page.
std::string bytesOf(const std::string& name, const std::string& text, TextEncoding codePage) {
    std::string missing;
    auto bytes = encodeText(text, codePage, &missing);
    if (!bytes)
        throw Error("Impossible d'écrire " + name + " en " + std::string(encodingName(codePage)) +
                    " : le caractère « " + missing + " » n'y existe pas");
    return std::move(*bytes);
}

// Runs one save; the writers' failures carry their complete message for the user.
template <typename Save>
WriteOutcome attempt(Save save) {
    WriteOutcome outcome;
    try {
        outcome.paths = save();
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

SubFoldersWritten saveGroups(std::string_view folder, const std::vector<SubFolderBytes>& groups) {
    std::vector<save::SubFolderFiles> files;
    files.reserve(groups.size());
    for (const SubFolderBytes& group : groups)
        files.push_back({group.subFolder, group.files});
    save::SubFoldersSaved saved = save::saveInSubFolders(folder, files);
    return {std::move(saved.paths), std::move(saved.error)};
}

} // namespace

Writer systemWriter() {
    return {save::saveFile, save::saveInFolder, saveGroups};
}

namespace {

NamedBytes namedBytes(const std::vector<FileToSave>& files) {
    NamedBytes named;
    named.reserve(files.size());
    for (const FileToSave& file : files) {
        std::string name = file.name.toStdString();
        std::string bytes = bytesOf(name, file.text, file.codePage);
        named.emplace_back(std::move(name), std::move(bytes));
    }
    return named;
}

} // namespace

WriteOutcome writeFile(const FileToSave& file, const Writer& writer) {
    return attempt([&] {
        const std::string path = file.name.toStdString();
        writer.saveFile(path, bytesOf(path, file.text, file.codePage));
        return QStringList{file.name};
    });
}

WriteOutcome writeInFolder(const QString& folder, const std::vector<FileToSave>& files,
                           const Writer& writer) {
    return attempt([&] {
        // Every text is turned into bytes before the first file is written: a text that cannot
        // be written as asked leaves the folder untouched.
        const NamedBytes named = namedBytes(files);
        // Qt's dialogs give folders with "/", the saving code joins names with the system's
        // separator: the folder in the system's own form keeps the paths it reports of one kind.
        QStringList written;
        for (const std::string& path :
             writer.saveInFolder(QDir::toNativeSeparators(folder).toStdString(), named))
            written.append(QString::fromStdString(path));
        return written;
    });
}

WriteOutcome writeInSubFolders(const QString& folder, const std::vector<FolderToSave>& groups,
                               const Writer& writer) {
    std::optional<std::string> failure;
    WriteOutcome outcome = attempt([&] {
        // As in one folder: every text is turned into bytes before the first file is written.
        std::vector<SubFolderBytes> named;
        named.reserve(groups.size());
        for (const FolderToSave& group : groups)
            named.push_back({group.subFolder.toStdString(), namedBytes(group.files)});
        const auto& save = writer.saveInSubFolders ? writer.saveInSubFolders : saveGroups;
        const SubFoldersWritten written = save(QDir::toNativeSeparators(folder).toStdString(), named);
        failure = written.error;
        QStringList paths;
        for (const auto& group : written.paths)
            for (const std::string& path : group)
                paths.append(QString::fromStdString(path));
        return paths;
    });
    // What was written stays listed beside the failure.
    if (failure)
        outcome.error = QString::fromStdString(*failure);
    return outcome;
}

SaveRunner::SaveRunner(Writer writer)
    : m_writer(std::move(writer)) {
    // Saves mostly wait on the disk: more of them may run at once than there are cores, and
    // one stuck on a lost network drive must not hold back a save to the local disk.
    m_pool.setMaxThreadCount(8);
}

SaveRunner::~SaveRunner() {
    m_pool.waitForDone();
}

void SaveRunner::saveFile(FileToSave file, QObject* context, Services::WriteDone done) {
    run([file = std::move(file), writer = m_writer] { return writeFile(file, writer); }, context,
        std::move(done));
}

void SaveRunner::saveInFolder(const QString& folder, std::vector<FileToSave> files, QObject* context,
                              Services::WriteDone done) {
    run([folder, files = std::move(files),
         writer = m_writer] { return writeInFolder(folder, files, writer); },
        context, std::move(done));
}

void SaveRunner::saveInSubFolders(const QString& folder, std::vector<FolderToSave> groups, QObject* context,
                                  Services::WriteDone done) {
    run([folder, groups = std::move(groups),
         writer = m_writer] { return writeInSubFolders(folder, groups, writer); },
        context, std::move(done));
}

void SaveRunner::run(std::function<WriteOutcome()> save, QObject* context, Services::WriteDone done) {
    // The watcher lives on the calling thread as a child of `context`: it delivers the outcome
    // there, and never once `context` is gone.
    auto* watcher = new QFutureWatcher<WriteOutcome>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, std::move(save)));
}

} // namespace korvane::shell
