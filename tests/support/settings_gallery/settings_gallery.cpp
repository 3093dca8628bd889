// Renders every tab of the settings window to PNG files, to look at:
//   settings_gallery <out dir>
// It runs in a temporary home with one provider holding a key and one
// character, open in the Characters tab's editor.
#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "platform/keychain_helper.h"
#include "state/app_settings.h"
#include "support/fake_model_server.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "ui/character_editor/character_editor_tab.h"
#include "ui/settings/provider_row.h"
#include "ui/settings/settings_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <cstdio>

namespace {

// A scrolling tab is photographed whole, not only the part in view.
QPixmap grabWhole(QWidget* page) {
    auto* scroll = qobject_cast<QScrollArea*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
    if (!scroll)
        scroll = page->findChild<QScrollArea*>();
    if (!scroll || !scroll->widget())
        return page->grab();
    QWidget* content = scroll->widget();
    content->resize(scroll->viewport()->width(), content->sizeHint().height());
    return content->grab();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: settings_gallery <out dir>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    TempHome home;
    auto keyring = std::make_shared<MemorySecretStore>();
    KeychainHelper::setStore(keyring);
    AppSettings settings;
    settings.setAllowCLIExecution(true);
    settings.setDatasetLogging(true);
    settings.setCliTrustedPrefixes({QStringLiteral("ls"), QStringLiteral("git status")});
    CharacterStore characters;
    characters.createCharacter(QStringLiteral("Amy"));
    ProviderStore providers;
    keyring->save(providers.providers().first()->apiKeyRef(), QStringLiteral("sk-ant-gallery"));
    providers.addProvider(QStringLiteral("Local Ollama"), QStringLiteral("http://192.168.1.20:11434"),
                          LLMProvider::ProviderType::openAICompatible);
    FakeModelServer server;
    server.enqueue(FakeModelServer::models(FakeModelServer::manyModels));
    LLMProvider* local = providers.addProvider(QStringLiteral("Workstation"), server.baseURL(),
                                               LLMProvider::ProviderType::openAICompatible);
    keyring->save(local->apiKeyRef(), QStringLiteral("sk-local"));
    SettingsView view(&settings, &providers, nullptr, [] {});
    for (ProviderRow* row : view.findChildren<ProviderRow*>())
        row->setExpanded(true);
    QTest::qWait(200);
    for (ProviderRow* row : view.findChildren<ProviderRow*>())
        if (row->provider() == local)
            row->findChild<QPushButton*>(QStringLiteral("fetchModels"))->click();
    QTest::qWait(500);
    CharacterEditorTab::install(view, &characters, &providers, [] {});
    view.resize(840, 700);
    view.show();
    for (SettingsTab tab : SettingsTabs::all) {
        view.setSelectedTab(tab);
        QTest::qWait(300);
        // The Characters tab opens its first character in the editor.
        if (auto* select = view.tabContent(tab)->findChildren<QAbstractButton*>(QStringLiteral("select")).value(0)) {
            select->click();
            QTest::qWait(1000);
        }
        const QString name = SettingsTabs::title(tab).toLower();
        view.grab().save(out.filePath(name + QStringLiteral(".png")));
        grabWhole(view.tabContent(tab)).save(out.filePath(name + QStringLiteral("-whole.png")));
    }
    return 0;
}
