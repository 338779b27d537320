/*
 * Starts ConfigManager on a folder in the test's home and compares the bytes of config.json, the
 * log, the toasts and the number of syncs with what is expected. Loading happens in the
 * constructor, so a test first prepares the file and then calls start(). A file that cannot be
 * used is put aside under a name ending in .invalid before defaults take its place, and is left
 * alone if that is impossible. The fixture's folder, logger and defaults last through a test, so
 * several starts in a row see each other's traces.
 */
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"

#include "FileSizeLimit.h"
#include "TestEnvironment.h"
#include "UnixMode.h"
#include "fakes/RecordingToastPresenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

using Toast = RecordingToastPresenter::Toast;

const Toast savedToast{QStringLiteral("Settings saved successfully"), ToastKind::success, 5};
const Toast saveFailedToast{QStringLiteral("Failed to save settings"), ToastKind::error, 5};

// The bytes expected on disk after defaults were written. Tests compare them exactly, so the
// indentation counts too.
QByteArray defaultFile()
{
    return QJsonDocument(ConfigManager::defaultConfig()).toJson(QJsonDocument::Indented);
}

class ConfigManagerTest : public testing::Test {
protected:
    // Set before any manager is built, because the tests look for lines that are logged during
    // construction.
    ConfigManagerTest() { logger.setVerbose(true); }

    // Each call acts as a new start of the program on the same folder. The callback only counts,
    // so no sync is really carried out.
    std::unique_ptr<ConfigManager> start()
    {
        return std::make_unique<ConfigManager>(folder, defaults, logger, toasts, [this](ConfigManager&) { ++syncs; });
    }

    // Creates the folder if needed and replaces any earlier content.
    void writeFile(const QByteArray& content)
    {
        QDir().mkpath(folder);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Nothing means that the file could not be opened, while an empty array means an empty file.
    // The case with empty content needs that difference.
    static std::optional<QByteArray> contentOf(const QString& file)
    {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return source.readAll();
    }

    QStringList logLines()
    {
        // Lines still waiting in the logger would be missing from the file without this.
        logger.flush();
        return QString::fromUtf8(contentOf(logger.logFilePath()).value_or(QByteArray())).split(QLatin1Char('\n'));
    }

    // True for exactly one matching line, so a message logged twice fails as well. Tests with
    // several starts count the lines themselves.
    bool logged(const QString& text) { return logLines().filter(text).size() == 1; }

    // The next two paths are derived from this one, and members are initialised in the order of
    // declaration, so the three must keep their order.
    const QString folder = TestEnvironment::home() + QStringLiteral("/.quorbelle");
    const QString path = folder + QStringLiteral("/config.json");
    const QString invalidPath = path + QStringLiteral(".invalid");
    Logger logger{TestEnvironment::home() + QStringLiteral("/logs"), QDate(2026, 12, 13),
                  QLocale(QLocale::English, QLocale::UnitedStates)};
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    RecordingToastPresenter toasts;
    int syncs = 0;
};

} // namespace

TEST_F(ConfigManagerTest, FirstStartWritesThePrivateDefaultFileSilentlyAndStartsASync)
{
    const auto config = start();

    EXPECT_EQ(contentOf(path), defaultFile());
    // The folder and the file are open to their owner alone.
    EXPECT_EQ(unixMode(folder), 0700);
    EXPECT_EQ(unixMode(path), 0600);
    // The user saved nothing: the defaults are written without telling them so.
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_EQ(config->preferredPredictionModel(), LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")));
    EXPECT_EQ(config->preferredScreenshotModel(), LLMModel::gemini(QStringLiteral("gemini-1.5-flash")));
    // The first start asks for a sync even though no file existed.
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(logged(QStringLiteral("loadLocalConfig(): 📝 No existing config found, using defaults")));
    EXPECT_TRUE(logged(QStringLiteral("init(): \uFFFD\uFFFD Directory creation took ")));
}

TEST_F(ConfigManagerTest, LoadsWhatTheFileHolds)
{
    // A case ends in one of two ways: the file stays byte for byte as it was, or it is kept aside
    // and defaults are written.
    struct Case {
        const char* what;
        QByteArray content;
        bool replacedByDefaults;
        LLMModel predictionModel;
        LLMModel screenshotModel;
    };
    const LLMModel defaultPrediction = LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514"));
    const LLMModel defaultScreenshot = LLMModel::gemini(QStringLiteral("gemini-1.5-flash"));
    // What decides is whether the content is a JSON object. In an object, an unknown model or one
    // of the wrong type merely falls back to the default model. A list, a bare value, two values
    // or cut-off text makes the whole file unusable, even where it is valid JSON.
    const Case cases[] = {
        {"known models", R"({"preferred_prediction_model": "gpt-4o", "preferred_screenshot_model": "gemini-1.5-pro"})",
         false, LLMModel::openai(QStringLiteral("gpt-4o")), LLMModel::gemini(QStringLiteral("gemini-1.5-pro"))},
        {"unknown identifier", R"({"preferred_prediction_model": "gpt-4"})", false, defaultPrediction,
         defaultScreenshot},
        {"identifier of the wrong type", R"({"preferred_prediction_model": 4})", false, defaultPrediction,
         defaultScreenshot},
        {"a list", "[]", true, defaultPrediction, defaultScreenshot},
        {"a text", R"("gpt-4o")", true, defaultPrediction, defaultScreenshot},
        {"a number", " 5\n", true, defaultPrediction, defaultScreenshot},
        {"null", "null", true, defaultPrediction, defaultScreenshot},
        {"cut off", R"({"preferred_prediction_model": "gpt-4o", "prompt_manager": [{"na)", true, defaultPrediction,
         defaultScreenshot},
        {"two values", "1, 2", true, defaultPrediction, defaultScreenshot},
        {"empty", "", true, defaultPrediction, defaultScreenshot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the .invalid file of the case before. Otherwise the next copy would get a
        // numbered name and the checks below would look at the old one.
        QDir(folder).removeRecursively();
        writeFile(c.content);
        // A presenter for each case, so that a toast is blamed on the case that caused it.
        RecordingToastPresenter caseToasts;
        const ConfigManager config(folder, defaults, logger, caseToasts, [](ConfigManager&) {});

        EXPECT_EQ(config.preferredPredictionModel(), c.predictionModel);
        EXPECT_EQ(config.preferredScreenshotModel(), c.screenshotModel);
        if (c.replacedByDefaults) {
            EXPECT_EQ(contentOf(path), defaultFile());
            // The copy holds the exact bytes and is as private as the original, since it may
            // contain the user's prompts.
            EXPECT_EQ(contentOf(invalidPath), c.content);
            EXPECT_EQ(unixMode(invalidPath), 0600);
            EXPECT_TRUE(caseToasts.toasts().isEmpty());
        } else {
            EXPECT_EQ(contentOf(path), c.content);
            EXPECT_FALSE(QFile::exists(invalidPath));
            EXPECT_TRUE(caseToasts.toasts().isEmpty());
        }
    }
    // Seven of the ten cases are unusable, with one warning each.
    EXPECT_EQ(logLines().filter(QStringLiteral("[WARNING]")).filter(QStringLiteral("config.json.invalid")).size(), 7);
}

TEST_F(ConfigManagerTest, EveryBrokenFileIsKeptUnderANameOfItsOwn)
{
    // The two files are unusable for different reasons: this one is cut off, the next is valid
    // JSON but a list.
    const QByteArray firstPrompts = R"({"prompt_manager": [{"name": "Polite", "copy_prompt": "c")";
    const QByteArray secondPrompts = R"([{"name": "Short"}])";
    writeFile(firstPrompts);
    // The manager is dropped at once, since loading and putting aside are finished when the
    // constructor returns.
    start();
    writeFile(secondPrompts);
    start();
    writeFile("{");
    QFile::link(folder + QStringLiteral("/elsewhere"), invalidPath + QStringLiteral("-2")); // dangling: still taken
    start();

    EXPECT_EQ(contentOf(invalidPath), firstPrompts);
    EXPECT_EQ(contentOf(invalidPath + QStringLiteral("-1")), secondPrompts);
    // The number 2 is skipped because the link occupies that name.
    EXPECT_EQ(contentOf(invalidPath + QStringLiteral("-3")), QByteArray("{"));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/elsewhere")));
    EXPECT_EQ(contentOf(path), defaultFile());
    EXPECT_EQ(logLines().filter(QStringLiteral("keeping it as config.json.invalid-1")).size(), 1);
}

TEST_F(ConfigManagerTest, NeverWritesOverAFileItCannotRead)
{
    // The path exists, so this must not be mistaken for a first start, where defaults may be
    // written.
    QDir().mkpath(path); // a folder where the file belongs: it exists but cannot be read
    const auto config = start();

    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(QFile::exists(invalidPath));
    EXPECT_TRUE(toasts.toasts().isEmpty());
    // The manager still works, with the defaults in memory.
    EXPECT_EQ(config->config(), ConfigManager::defaultConfig());
    EXPECT_TRUE(logged(QStringLiteral("[WARNING]")));

    if (geteuid() != 0) { // root reads any file
        QDir(path).removeRecursively();
        writeFile(R"({"prompt_manager": []})");
        // Without any permission the file can neither be read nor judged, although its content is
        // valid.
        QFile::setPermissions(path, QFileDevice::Permissions());
        const auto again = start();
        again->setPreferredPredictionModel(LLMModel::openai(QStringLiteral("gpt-4o")));
        // Given back before the comparison, because contentOf() could not open the file otherwise.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(contentOf(path), QByteArray(R"({"prompt_manager": []})"));
        // One toast in all: the start stays silent, and the change of the model, which the user
        // asked for, reports that it was not saved.
        EXPECT_EQ(toasts.toasts(), QList<Toast>{saveFailedToast});
    }
}

TEST_F(ConfigManagerTest, NeverReplacesBytesItCouldNeitherParseNorKeepAside)
{
    const QByteArray cutOff = R"({"prompt_manager": [{"name": "Polite", "copy_prompt": "Summarise politely")";
    writeFile(cutOff);
    // Declared outside the lambda because the manager is used again after the limit has ended.
    std::unique_ptr<ConfigManager> config;
    whileFilesAreLimitedTo(16, [&] { config = start(); }); // the copy cannot be made
    EXPECT_EQ(contentOf(path), cutOff);
    // The failed copy leaves no partial file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.json")});
    EXPECT_TRUE(toasts.toasts().isEmpty());

    // Nor later, when the model changes.
    config->setPreferredPredictionModel(LLMModel::openai(QStringLiteral("gpt-4o")));
    // The limit no longer applies, so a write could succeed now. The manager still holds back,
    // because these bytes exist nowhere else.
    EXPECT_EQ(contentOf(path), cutOff);
    EXPECT_EQ(toasts.toasts(), QList<Toast>{saveFailedToast});
    // The choice takes effect in memory even though it could not be saved.
    EXPECT_EQ(config->preferredPredictionModel(), LLMModel::openai(QStringLiteral("gpt-4o")));
    EXPECT_TRUE(logged(QStringLiteral("saveLocalConfig(): ⚠️ Failed to save local config: ")));
}

TEST_F(ConfigManagerTest, KeepsTheOldFileWhenASaveFailsMidWrite)
{
    // A valid file this time, so loading succeeds and only the later save can fail.
    const QByteArray original = R"({"preferred_prediction_model": "gpt-4o", "prompt_manager": [{"name": "Polite",
        "copy_prompt": "Summarise politely", "paste_prompt": "Answer politely"}], "active_sticky_hint": "Polite"})";
    writeFile(original);
    const auto config = start();

    // A disk that fills up during the write.
    whileFilesAreLimitedTo(64, [&] {
        // The new content carries the prompts along and needs more than 64 bytes, so the write
        // stops partway.
        config->setPreferredPredictionModel(LLMModel::anthropic(QStringLiteral("claude-3-5-haiku-latest")));
    });

    // The old bytes survive in full, which a write straight into config.json could not ensure.
    EXPECT_EQ(contentOf(path), original);
    EXPECT_EQ(toasts.toasts(), QList<Toast>{saveFailedToast});
    EXPECT_EQ(config->preferredPredictionModel(), LLMModel::anthropic(QStringLiteral("claude-3-5-haiku-latest")));
    // Whatever the failed save had begun is gone as well, hidden files included.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.json")});
}

TEST_F(ConfigManagerTest, ChangingThePredictionModelSavesEveryMemberAndStartsASync)
{
    // "theme" and "features" have no getter used here. They stand for members that a save has to
    // carry over unchanged.
    writeFile(R"({"preferred_prediction_model": "gpt-4o", "theme": {"dark": true}, "features": {"beta": 1}})");
    const auto config = start();
    config->setPreferredPredictionModel(LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")));

    const QByteArray saved = contentOf(path).value_or(QByteArray());
    // Compared as objects, so the order of the members is free. The check after it looks at the
    // text for the indentation.
    EXPECT_EQ(QJsonDocument::fromJson(saved).object(),
              QJsonDocument::fromJson(R"({"preferred_prediction_model": "gemini-2.5-pro-preview-05-06",
                                          "theme": {"dark": true}, "features": {"beta": 1}})")
                  .object());
    EXPECT_TRUE(saved.contains("\n    \"theme\": {\n        \"dark\": true\n    }")) << saved.toStdString();
    EXPECT_EQ(unixMode(path), 0600);
    EXPECT_EQ(toasts.toasts(), QList<Toast>{savedToast});
    // One sync from the start and one from the change.
    EXPECT_EQ(syncs, 2);
}

TEST_F(ConfigManagerTest, SaysWhyWhenTheFolderCannotBeMade)
{
    // Called for its side effect: it creates the folders above, so that the file named .quorbelle
    // can be put where the folder was.
    writeFile("");
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a plain file named .quorbelle
    blocker.close();

    const auto config = start();
    EXPECT_TRUE(logged(QStringLiteral("init(): ⚠️ Failed to create .quorbelle directory: ")));
    EXPECT_TRUE(logged(QStringLiteral("saveLocalConfig(): ⚠️ Failed to save local config: ")));
    // Unlike the silent first start that succeeds, defaults that cannot be written are reported to
    // the user.
    EXPECT_EQ(toasts.toasts(), QList<Toast>{saveFailedToast});
    EXPECT_EQ(config->config(), ConfigManager::defaultConfig());
}

TEST_F(ConfigManagerTest, ReadsEachPromptOnItsOwnAndNamesThoseLeftOut)
{
    const PromptOverride polite{QStringLiteral("Polite"), QStringLiteral("copy"), QStringLiteral("paste")};
    // Only the members are given, as the loop adds the outer braces. leftOut holds the reasons in
    // the order of the entries.
    struct Case {
        const char* what;
        const char* members;
        QList<PromptOverride> overrides;
        std::optional<PromptOverride> active;
        QStringList leftOut;
    };
    // Entries are counted from 1 in the reasons. An additional member is fine as long as it is a
    // text: "note" passes, while "order": 2 costs its entry. A sticky hint becomes active only if
    // an override that was read bears its name, so "Rude" gives none.
    const Case cases[] = {
        {"an incomplete entry is left out",
         R"("prompt_manager": [{"name": "Short", "copy_prompt": "c"},
                               {"name": "Polite", "copy_prompt": "copy", "paste_prompt": "paste"}],
            "active_sticky_hint": "Polite")",
         {polite},
         polite,
         {R"(entry 1: no "paste_prompt")"}},
        {"a name that is a number costs only its entry",
         R"("prompt_manager": [{"name": 3, "copy_prompt": "c", "paste_prompt": "p"},
                               {"name": "Polite", "copy_prompt": "copy", "paste_prompt": "paste"}],
            "active_sticky_hint": "Polite")",
         {polite},
         polite,
         {R"(entry 1: "name" is not a text)"}},
        {"a member of another kind costs only its entry",
         R"("prompt_manager": [{"name": "Polite", "copy_prompt": "copy", "paste_prompt": "paste"},
                               {"name": "Short", "copy_prompt": "c", "paste_prompt": "p", "order": 2}])",
         {polite},
         std::nullopt,
         {R"(entry 2: "order" is not a text)"}},
        {"an entry that is not an object",
         R"("prompt_manager": ["Polite", {"name": "Polite", "copy_prompt": "copy", "paste_prompt": "paste"}])",
         {polite},
         std::nullopt,
         {"entry 1: not an object"}},
        {"not a list", R"("prompt_manager": {"name": "Polite"})", {}, std::nullopt, {"the prompt list is not a list"}},
        {"null is no list at all", R"("prompt_manager": null)", {}, std::nullopt, {}},
        {"a sticky hint naming no override",
         R"("prompt_manager": [{"name": "Polite", "copy_prompt": "copy", "paste_prompt": "paste", "note": "mine"}],
            "active_sticky_hint": "Rude")",
         {polite},
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray content = QByteArray("{") + c.members + "}";
        writeFile(content);
        // The log holds the warnings of earlier cases too. Remembering their number lets mid()
        // below pick out those of this start.
        const qsizetype warningsBefore = logLines().filter(QStringLiteral("[WARNING]")).size();
        const auto config = start();
        EXPECT_EQ(config->promptOverrides(), c.overrides);
        EXPECT_EQ(config->promptOverrideList().unreadable, c.leftOut);
        EXPECT_EQ(config->activeStickyHint(), c.active);
        const QStringList warnings = logLines().filter(QStringLiteral("[WARNING]")).mid(warningsBefore);
        // Must stop the test on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(warnings.size(), c.leftOut.size());
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            EXPECT_TRUE(warnings[i].endsWith(
                QStringLiteral("loadLocalConfig(): ⚠️ A prompt in config.json is left out, ") + c.leftOut[i]))
                << warnings[i].toStdString();
        }
        EXPECT_EQ(contentOf(path), content) << "the file stays as the user wrote it";
    }
}

TEST_F(ConfigManagerTest, KeepsItsFlagsInTheUserDefaults)
{
    // A text where a truth value belongs must read as false, not as set.
    defaults.setString(QStringLiteral("hasTrackedPermissionsGranted"), QStringLiteral("yes"));
    const auto config = start();
    // With nothing stored, the paste preview is on and the other flag is off.
    EXPECT_TRUE(config->enablePastePreview());
    EXPECT_FALSE(config->spellsUpdatedOnline());
    EXPECT_FALSE(config->hasTrackedPermissionsGranted());

    config->setEnablePastePreview(false);
    config->setSpellsUpdatedOnline(true);
    config->setHasTrackedPermissionsGranted(true);
    EXPECT_FALSE(config->enablePastePreview());
    EXPECT_TRUE(config->spellsUpdatedOnline());
    EXPECT_TRUE(config->hasTrackedPermissionsGranted());
    // Read from the defaults themselves to show that the setter stores the value and does not only
    // remember it.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("enablePastePreview")), false);
    EXPECT_TRUE(logged(QStringLiteral("enablePastePreview: Setting enablePastePreview to false")));
    EXPECT_TRUE(logged(QStringLiteral("spellsUpdatedOnline: Setting spellsUpdatedOnline to true")));
}
