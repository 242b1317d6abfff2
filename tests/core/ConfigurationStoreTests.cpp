/*
 * Checks the Configuration store directly, with no files. Int, float, bool, string and table
 * values live apart, so a key set as one type is a miss for another, and every miss returns the
 * caller's default. Plain misses count no warning, while enum and complex-type misses count one.
 * The narrow and wide text conversions are checked at the end.
 */
#include "core/Configuration.h"
#include "core/Debug.h"

#include <gtest/gtest.h>

using namespace DirectX;

TEST(ConfigurationStore, TablesAreIndependentAndMissesYieldDefaults)
{
    Configuration::SetInt("Window.Width", 1280);
    EXPECT_EQ(Configuration::GetInt("Window.Width", 5), 1280);
    int warnings = Debug::GetWarningCount();
    // Window.Width exists only among the ints, so the float read misses and returns 2.5.
    EXPECT_EQ(Configuration::GetFloat("Window.Width", 2.5f), 2.5f);
    EXPECT_EQ(Configuration::GetBool("Nope.Missing", true), true);
    EXPECT_EQ(Configuration::GetString("Nope.Missing", "fallback"), "fallback");
    EXPECT_EQ(Configuration::GetFloat4Table("Nope.Missing"), nullptr);
    EXPECT_EQ(Debug::GetWarningCount(), warnings) << "plain misses are level 0";
    enum class Mode { A = 1, B = 2 };
    EXPECT_EQ(Configuration::GetEnum<Mode>("Nope.Mode", Mode::B), Mode::B);
    // Of the getters tried here, GetEnum is the one whose miss counts a warning.
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1) << "enum misses are warnings";
    Configuration::SetEnum("Some.Mode", 1);
    // SetEnum stores a raw int and GetEnum casts it back, so 1 gives Mode::A.
    EXPECT_EQ(Configuration::GetEnum<Mode>("Some.Mode", Mode::B), Mode::A);
}

TEST(ConfigurationStore, ComplexTypesKeepTheirType)
{
    struct Box
    {
        int value;
    };
    Configuration::SetComplexType("Block.Box", Box{42});
    EXPECT_TRUE(Configuration::HasComplexType("Block.Box"));
    EXPECT_EQ(Configuration::GetComplexType<Box>("Block.Box", Box{0}).value, 42);
    int warnings = Debug::GetWarningCount();
    // The stored Box is not a std::string, so the typed read returns the default and counts one
    // warning instead of handing back the wrong type.
    EXPECT_EQ(Configuration::GetComplexType<std::string>("Block.Box", "default"), "default");
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    // ReleaseComplexTypes drops the stored blocks, so the key is gone afterwards.
    Configuration::ReleaseComplexTypes();
    EXPECT_FALSE(Configuration::HasComplexType("Block.Box"));
}

TEST(ConfigurationStore, TextConversions)
{
    // Each byte is widened on its own as a signed char: 0xE9 becomes 0xFFE9, not a decoded UTF-8
    // character.
    std::wstring wide = StringToWString("a\xE9");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(static_cast<uint16_t>(wide[1]), 0xFFE9);
    // Narrowing keeps only the low byte of each wide character, so 0x0141 becomes 0x41.
    EXPECT_EQ(WStringToString(std::wstring(1, wchar_t(0x0141))), "\x41");
}
