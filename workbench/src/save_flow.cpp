/*
 * Chains a system dialog to a write. Each save function asks Services for a path or a folder, and
 * only when one was chosen hands the captured texts to the matching write call. That call's
 * WriteOutcome becomes a SaveOutcome for `done`. A dialog with no choice or an empty one calls
 * `done` with the default Cancelled outcome and writes nothing. saveFeedback builds a `done` that
 * shows each outcome in a message box and drops outcomes once that box is deleted.
 */
#include "save_flow.h"

#include <QPointer>

#include <optional>
#include <utility>

#include "kit/inline_message.h"

namespace korvane {
namespace {

SaveOutcome outcomeOf(const WriteOutcome& written) {
    // An error wins: the outcome then carries no paths, only the error's message.
    if (written.error)
        return {SaveOutcome::Kind::Failed, {}, *written.error};
    return {SaveOutcome::Kind::Saved, written.paths, QString()};
}

bool chosen(const std::optional<QString>& path) {
    // No value and an empty path both count as no choice.
    return path && !path->isEmpty();
}

} // namespace

void saveOne(Services& services, QObject* context, const QString& name, std::string text,
             const QString& filterLabel, const QString& ext, SaveDone done, TextEncoding codePage) {
    // Services is captured by pointer, so it must outlive the dialog and the write that follows
    // it.
    Services* native = &services;
    services.saveFileDialog(name, filterLabel, ext, context,
                            [native, context, text = std::move(text), codePage,
                             done = std::move(done)](const std::optional<QString>& path) {
                                if (!chosen(path)) {
                                    done(SaveOutcome{});
                                    return;
                                }
                                native->saveFile({*path, text, codePage}, context,
                                                 [done](const WriteOutcome& o) { done(outcomeOf(o)); });
                            });
}

void saveMany(Services& services, QObject* context, std::vector<FileToSave> files, SaveDone done) {
    // The files are copied into the save at once: the texts of the moment of the press.
    Services* native = &services;
    services.pickFolder(FOLDER_PICKER_TITLE, context,
                        [native, context, files = std::move(files),
                         done = std::move(done)](const std::optional<QString>& folder) {
                            if (!chosen(folder)) {
                                done(SaveOutcome{});
                                return;
                            }
                            native->saveInFolder(*folder, files, context,
                                                 [done](const WriteOutcome& o) { done(outcomeOf(o)); });
                        });
}

// This follows the same flow as saveMany, but each group's files go into its own sub-folder of the
// picked folder.
void saveGroups(Services& services, QObject* context, std::vector<FolderToSave> groups, SaveDone done) {
    Services* native = &services;
    services.pickFolder(FOLDER_PICKER_TITLE, context,
                        [native, context, groups = std::move(groups),
                         done = std::move(done)](const std::optional<QString>& folder) {
                            if (!chosen(folder)) {
                                done(SaveOutcome{});
                                return;
                            }
                            native->saveInSubFolders(*folder, groups, context,
                                                     [done](const WriteOutcome& o) { done(outcomeOf(o)); });
                        });
}

SaveDone saveFeedback(InlineMessage* saveMsg) {
    // The QPointer turns null when the box is deleted, so an outcome that arrives after that is
    // ignored.
    QPointer<InlineMessage> box(saveMsg);
    return [box](const SaveOutcome& outcome) {
        if (!box)
            return;
        switch (outcome.kind) {
        case SaveOutcome::Kind::Cancelled:
            // A cancelled dialog leaves the latest outcome on view.
            return;
        case SaveOutcome::Kind::Saved:
            // The paths are joined with commas after the check mark, e.g. "✓ Enregistré : a.nc1,
            // b.nc1" for two files written.
            showMessages(box, {}, {},
                         QStringLiteral("✓ Enregistré : %1")
                             .arg(outcome.paths.join(QStringLiteral(", ")))
                             .toStdString());
            return;
        case SaveOutcome::Kind::Failed:
            // The failure's message goes in the first list, which shows it in the error look.
            showMessages(box, {outcome.error.toStdString()}, {});
            return;
        }
    };
}

} // namespace korvane
