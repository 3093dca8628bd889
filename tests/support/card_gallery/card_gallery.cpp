// Renders every notch card kind and state to PNG files, to look at:
//   card_gallery <out dir>
#include "gallery_fixtures.h"

#include "cards/card_text.h"
#include "cards/chat_notch_card.h"
#include "cards/content_view.h"
#include "cards/notification_card.h"
#include "cards/revealing_card.h"
#include "overlay/notch_overlay_view_model.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One card to photograph. setup puts the card into a fresh view model, ready tells when the view
// shows the wanted moment, and holdMs delays the shot after that. The last four fields are filled
// by main, not by scenes().
struct Scene {
    QString name;
    bool smallMode = false;
    // Called once per scene, after the view is shown with text speed 4 and the scene's small mode.
    // It may change the settings again or start timers.
    std::function<void(NotchOverlayViewModel&, AppSettings&)> setup;
    // Ready to be photographed.
    std::function<bool(ContentView&)> ready = [](ContentView&) { return true; };
    // Photographed this long after it became ready, once fades are over.
    int holdMs = 0;
    // The clock time in ms when ready first returned true; -1 until then. It is never reset, so
    // the hold counts from the first ready moment even if ready later turns false.
    qint64 readySince = -1;
    // Each scene owns its settings, view model and view. view is declared last, so it is destroyed
    // first, before the objects it points at.
    std::unique_ptr<AppSettings> settings{};
    std::unique_ptr<NotchOverlayViewModel> viewModel{};
    std::unique_ptr<ContentView> view{};
};

// Returns null when there is no card or when the card is another kind, such as chat or compose.
RevealingCard* revealing(ContentView& view) {
    return qobject_cast<RevealingCard*>(view.currentCard());
}

// For example, typed(30) catches a long message part way through its reveal.
std::function<bool(ContentView&)> typed(int characters) {
    return [characters](ContentView& view) {
        auto* card = revealing(view);
        return card && card->visibleChars() >= characters;
    };
}

// The target is the grapheme count of the text cardFullText builds from the card's name and
// message, so combined characters count once.
std::function<bool(ContentView&)> typedAll() {
    return [](ContentView& view) {
        auto* card = revealing(view);
        return card &&
               card->visibleChars() >= GraphemeText(cardFullText(card->card().name, card->card().message)).count();
    };
}

// Only a ChatNotchCard whose input area is shown counts; other cards never satisfy it.
std::function<bool(ContentView&)> answering() {
    return [](ContentView& view) {
        auto* card = qobject_cast<ChatNotchCard*>(view.currentCard());
        return card && card->showInput();
    };
}

// The card must show its image and its pixel reveal must have reached frame `index`.
std::function<bool(ContentView&)> pixelStep(int index) {
    return [index](ContentView& view) {
        auto* card = revealing(view);
        return card && card->showImage() && card->pixelFrameIndex() >= index;
    };
}

// Both conditions must hold, so the shot has the animation running and the text complete.
std::function<bool(ContentView&)> playing() {
    return [](ContentView& view) {
        auto* card = revealing(view);
        return card && card->isPlayingAnimation() && typedAll()(view);
    };
}

// The card's top must be at the view's y 0.
std::function<bool(ContentView&)> settled() {
    return [](ContentView& view) { return view.currentCard() && view.currentCard()->pos().y() == 0; };
}

// A one-way card with a fixed name and accent. withImage adds the 320x180 landscape as PNG data.
OneWayCardRequest notification(const QString& message, bool withImage) {
    OneWayCardRequest request;
    request.name = "Zuv";
    request.accentHex = "#7FD6FF";
    request.message = message;
    if (withImage)
        request.imageData = GalleryFixtures::png(GalleryFixtures::landscape());
    return request;
}

// An empty `answers` list leaves the card with no proposed answers.
ChatCardRequest chat(const QStringList& answers, bool withImage) {
    ChatCardRequest request;
    request.name = "Mika";
    request.nameColorHex = "#F472B6";
    request.accentHex = "#F472B6";
    request.message = "Shall I book the table for eight tonight?";
    request.proposedAnswers = answers;
    if (withImage)
        request.imageData = GalleryFixtures::png(GalleryFixtures::landscape());
    return request;
}

// Many scenes share one setup and differ only in ready. Each gets its own view model, so the same
// card is caught at different moments side by side.
std::vector<Scene> scenes() {
    const QString longText =
        "The build finished in 4 minutes 12 seconds. Every test passed, and the release notes are ready for you.";
    std::vector<Scene> list;
    list.push_back({"notification_opening", false,
                    [=](auto& vm, auto&) { vm.apply(notification(longText, false), 0, 0.5); }, settled()});
    list.push_back({"notification_typing", false,
                    [=](auto& vm, auto&) { vm.apply(notification(longText, false), 0, 0.5); }, typed(30)});
    list.push_back({"notification_complete", false,
                    [=](auto& vm, auto&) { vm.apply(notification(longText, false), 0, 0.5); }, typedAll()});
    list.push_back({"notification_pixel_step_2", false,
                    [=](auto& vm, auto&) { vm.apply(notification(longText, true), 0, 0.5); }, pixelStep(2)});
    list.push_back({"notification_image_complete", false,
                    [=](auto& vm, auto&) { vm.apply(notification(longText, true), 0, 0.5); }, typedAll()});
    // After the animation starts playing and all text is shown, the scene waits 500 ms more, so a
    // later frame is in the shot.
    list.push_back({"notification_animated", false,
                    [=](auto& vm, auto&) {
                        auto request = notification("A bird went by.", false);
                        request.imageData = GalleryFixtures::animatedLandscape();
                        vm.apply(request, 0, 0.5);
                    },
                    playing(), 500});
    list.push_back({"notification_small_mode", true,
                    [=](auto& vm, auto&) { vm.apply(notification(longText, true), 0, 0.5); }, typedAll()});
    list.push_back({"notification_image_url_failed", false,
                    [=](auto& vm, auto&) {
                        // The card gets only an image URL and no image data. typed(20) photographs
                        // it once 20 characters are shown, whatever the load has done by then.
                        auto request = notification("No picture today.", false);
                        request.imageURL = "http://127.0.0.1:9/none.png";
                        vm.apply(request, 0, 0.5);
                    },
                    typed(20)});
    // Typed while an agent streams the text in, in two pieces.
    list.push_back({"notification_streaming", false,
                    [](auto& vm, auto&) {
                        // The card starts with an empty message. Text then arrives twice: a
                        // 34-character piece right away, and 400 ms later the whole 46-character
                        // message that repeats and extends it. The timer is parented to vm and
                        // captures vm by reference; the scene's unique_ptr keeps vm alive.
                        vm.apply(notification("", false), 0, 0.5);
                        vm.notification()->setStreamingOverlayMessage(QString("Still building: 3 of 7 steps done,"));
                        QTimer::singleShot(400, &vm, [&vm] {
                            vm.notification()->setStreamingOverlayMessage(
                                QString("Still building: 3 of 7 steps done, tests next."));
                        });
                    },
                    typed(50)});
    list.push_back(
        {"notification_startup", false, [](auto& vm, auto& settings) { vm.showStartupCard(settings); }, typedAll()});
    list.push_back({"notification_line_breaks", false,
                    [](auto& vm, auto&) {
                        vm.apply(notification("Deploy finished.\n\n3 services restarted,\nnone failed.", false), 0,
                                 0.5);
                    },
                    typedAll()});
    list.push_back({"notification_no_name", false,
                    [=](auto& vm, auto&) {
                        auto request = notification("Just a message, nobody said it.", false);
                        // With the name cleared, the card's text comes from the message alone.
                        request.name.clear();
                        vm.apply(request, 0, 0.5);
                    },
                    typedAll()});
    list.push_back({"chat_answers", false,
                    [](auto& vm, auto&) {
                        // The answer callback ignores the choice; these scenes only draw.
                        vm.applyChat(chat({"Yes", "No", "Maybe later"}, false), [](const QString&) {});
                    },
                    answering()});
    list.push_back({"chat_image_free_text", false,
                    [](auto& vm, auto&) {
                        vm.applyChat(chat({}, true), [](const QString&) {});
                        // The draft text and two 8x8 images are set on the chat card after
                        // applyChat has created it.
                        vm.chat()->setChatDraftText("At eight, please");
                        vm.chat()->setChatDraftImages({GalleryFixtures::png(GalleryFixtures::landscape(8, 8)),
                                                       GalleryFixtures::png(GalleryFixtures::landscape(8, 8))});
                    },
                    answering()});
    list.push_back({"chat_line_breaks", false,
                    [](auto& vm, auto&) {
                        auto request = chat({"Yes,\nthe terrace", "No"}, false);
                        request.message = "Table for eight tonight?\nThe terrace is free.";
                        vm.applyChat(request, [](const QString&) {});
                    },
                    answering()});
    // Caught on its way in, before the answer area has settled.
    list.push_back({"answer_area_entering", false,
                    [](auto& vm, auto&) {
                        // The name does not start with "chat", so main leaves this 90 ms hold
                        // alone instead of raising it to 400. The shot comes soon after the input
                        // appears.
                        vm.applyChat(chat({"Yes", "No", "Maybe later"}, false), [](const QString&) {});
                    },
                    answering(), 90});
    // Taller than the panel: the message scrolls, the answers stay in sight.
    list.push_back({"chat_long_question", false,
                    [](auto& vm, auto& settings) {
                        // This sets text speed 0 before the card is applied, replacing the 4 main
                        // set.
                        settings.setTextSpeed(0);
                        auto request = chat({"Yes", "No"}, false);
                        QStringList lines;
                        for (int i = 1; i <= 40; ++i)
                            lines.append(QString("Table %1 at eight?").arg(i));
                        // 40 lines joined by newlines make the message taller than the panel.
                        request.message = lines.join('\n');
                        vm.applyChat(request, [](const QString&) {});
                    },
                    answering()});
    list.push_back({"chat_long_command", false,
                    [](auto& vm, auto& settings) {
                        settings.setTextSpeed(0);
                        auto request = chat({"Yes", "Yes, always", "No"}, false);
                        QStringList script;
                        for (int i = 1; i <= 40; ++i)
                            script.append(QString("cp part%1 backup/").arg(i));
                        // The 40 commands are joined with " &&\n", so the message has 41 lines
                        // counting the question.
                        request.message = "Run this command?\n" + script.join(" &&\n");
                        vm.applyChat(request, [](const QString&) {});
                    },
                    answering()});
    list.push_back({"chat_thousand_answers", false,
                    [](auto& vm, auto&) {
                        QStringList answers;
                        // This gives 1000 answers, "Answer 1" to "Answer 1000".
                        for (int i = 0; i < 1000; ++i)
                            answers.append(QString("Answer %1").arg(i + 1));
                        vm.applyChat(chat(answers, false), [](const QString&) {});
                    },
                    answering()});
    list.push_back({"chat_small_mode", true,
                    [](auto& vm, auto&) {
                        vm.applyChat(chat({"Yes", "No"}, false), [](const QString&) {});
                    },
                    answering()});
    list.push_back({"compose_empty", false, [](auto& vm, auto&) { vm.openCompose(nullptr, "Zuv"); }, settled()});
    list.push_back({"compose_text_and_images", false,
                    [](auto& vm, auto&) {
                        // Unlike the chat scene, the draft is set on the compose model before
                        // openCompose.
                        vm.compose()->setComposeDraftText("Remind me at five");
                        vm.compose()->setComposeDraftImages({GalleryFixtures::png(GalleryFixtures::landscape(8, 8))});
                        vm.openCompose(nullptr, "Zuv");
                    },
                    settled()});
    list.push_back(
        {"compose_no_name_small_mode", true, [](auto& vm, auto&) { vm.openCompose(nullptr, ""); }, settled()});
    list.push_back({"minimized_strip", false,
                    [](auto& vm, auto&) {
                        vm.openCompose(nullptr, "Zuv");
                        // The card is opened first, then minimized, so the strip stands in for a
                        // card that exists.
                        vm.minimizedStrip()->toggleMinimize();
                    },
                    settled()});
    list.push_back({"minimized_strip_small_mode", true,
                    [](auto& vm, auto&) {
                        vm.applyChat(chat({"Yes"}, false), [](const QString&) {});
                        vm.minimizedStrip()->toggleMinimize();
                    },
                    settled()});
    return list;
}

// The visible region's bounding box is grown by 40 px left, right and below and 10 px above, then
// clipped to the view. For example, a card at (300,0) sized 400x120 gives (260,-10) to (740,160),
// clipped to (260,0) to (740,160): a 480x160 shot. The fill shows through wherever the view leaves
// pixels transparent.
QImage photograph(ContentView& view) {
    const QRect bounds = view.visibleRegion().boundingRect().adjusted(-40, -10, 40, 40) & view.rect();
    QImage shot(bounds.size(), QImage::Format_ARGB32);
    shot.fill(QColor("#5B6475"));
    QPainter painter(&shot);
    view.render(&painter, QPoint(), QRegion(bounds));
    return shot;
}

}  // namespace

// The platform and home variables are set before QApplication is built, because the platform is
// chosen at construction. The temporary HOME and XDG_CONFIG_HOME keep settings out of the real
// home. An existing QT_QPA_PLATFORM is kept.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: card_gallery <out dir>");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Fonts are searched in the default folders plus a path relative to the executable's folder.
    PixelFont::registerFont(PixelFont::defaultFontDirectories() << exeDir + "/../../../resources/fonts");

    std::vector<Scene> list = scenes();
    // Every scene is built and shown before any waiting starts, so all scenes animate at the same
    // time in one event loop. Any scene named "chat…" gets a 400 ms hold.
    for (Scene& scene : list) {
        if (scene.name.startsWith("chat"))
            scene.holdMs = 400;
        scene.settings = std::make_unique<AppSettings>();
        scene.settings->setTextSpeed(4);
        scene.settings->setSmallMode(scene.smallMode);
        scene.viewModel = std::make_unique<NotchOverlayViewModel>();
        scene.view = std::make_unique<ContentView>(scene.viewModel.get(), scene.settings.get());
        scene.view->setShadowsVisible(true);
        scene.view->resize(1000, 850);
        scene.view->show();
        scene.setup(*scene.viewModel, *scene.settings);
    }
    // Each scene is photographed the moment it reaches its state.
    std::vector<Scene*> pending;
    // These pointers into `list` stay valid because the vector is never resized after this point.
    for (Scene& scene : list)
        pending.push_back(&scene);
    QElapsedTimer clock;
    clock.start();
    // The loop polls every 2 ms or so, up to 30 s in total; a scene is removed from `pending` once
    // its PNG is saved.
    while (!pending.empty() && clock.elapsed() < 30000) {
        QTest::qWait(2);
        std::erase_if(pending, [&](Scene* scene) {
            if (!scene->ready(*scene->view))
                return false;
            if (scene->readySince < 0)
                scene->readySince = clock.elapsed();
            // For example, notification_animated ready at 1200 ms is photographed at the first
            // poll at or after 1700 ms.
            if (clock.elapsed() - scene->readySince < scene->holdMs)
                return false;
            const QString path = out.filePath(scene->name + ".png");
            photograph(*scene->view).save(path);
            qInfo("%s", qPrintable(path));
            return true;
        });
    }
    for (Scene* scene : pending)
        qWarning("%s: not ready in time", qPrintable(scene->name));
    // The exit code is 0 when every scene was saved and 1 when any timed out; a missing out dir
    // gave 2 earlier.
    return pending.empty() ? 0 : 1;
}
