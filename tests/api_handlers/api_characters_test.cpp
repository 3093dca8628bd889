#include "api_handlers/api_characters.h"

#include "characters/character_store.h"
#include "core/json.h"
#include "support/app_launcher.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

// Set before the store below is made, so it seeds the shipped characters.
class ShippedCharacters {
protected:
    ShippedCharacters() { qputenv("ZUV_RESOURCE_DIR", AppLauncher::buildPath(QStringLiteral("resources")).toUtf8()); }
};

// The shipped characters in a fresh home.
class APICharactersTest : public ::testing::Test, protected ShippedCharacters {
protected:
    void SetUp() override {
        ASSERT_FALSE(store.characters().isEmpty());
        zuv = store.characters().first();
        ASSERT_FALSE(zuv->faces().empty());
    }

    TempHome home;
    CharacterStore store;
    APICharacters characters{&store};
    std::shared_ptr<Character> zuv;
};

TEST_F(APICharactersTest, ASpeakerIsFoundInAnyLetterCaseWithTheFaceAskedForOrOneOfItsOwn) {
    const auto& [mood, bytes] = *zuv->faces().begin();
    EXPECT_EQ(characters.speaker(zuv->name().toUpper(), mood.toUpper()),
              (CharacterFace{zuv->name(), zuv->accentHex(), bytes}));
    EXPECT_EQ(characters.speaker(zuv->name(), QStringLiteral("no-such-face")),
              (CharacterFace{zuv->name(), zuv->accentHex(), std::nullopt}));

    const std::optional<CharacterFace> anyFace = characters.speaker(zuv->name().toLower(), std::nullopt);
    ASSERT_TRUE(anyFace && anyFace->image);
    EXPECT_TRUE(std::any_of(zuv->faces().begin(), zuv->faces().end(),
                            [&](const auto& face) { return face.second == *anyFace->image; }));

    EXPECT_EQ(characters.speaker(QStringLiteral("nobody"), std::nullopt), std::nullopt);
    EXPECT_EQ(characters.speaker(std::nullopt, mood), std::nullopt);
}

TEST_F(APICharactersTest, TheListingNamesEveryCharacterWithItsAccentAndFaces) {
    const QList<nlohmann::json> listing = characters.listing();
    ASSERT_EQ(listing.size(), store.characters().size());
    nlohmann::json faces = nlohmann::json::array();
    for (const auto& face : zuv->faces())
        faces.push_back(face.first);
    EXPECT_EQ(listing.first(),
              (nlohmann::json{{"name", zuv->name()}, {"accent_hex", zuv->accentHex()}, {"faces", faces}}));
}

}  // namespace
