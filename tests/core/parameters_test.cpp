// The classic parameters' table: every parameter once and each of its facts once, and the
// facts agree with the code that uses them (the study finds each parameter by its name, the
// setup reads each text into its field, orvane-batch's options find the field they type).
#include "cavity/setup_run.h"
#include "study/parameters.h"
#include "study/study_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds `value` to `seen`; false when it was there already.
template <class T> bool Once(std::vector<T>& seen, T value) {
    if (std::find(seen.begin(), seen.end(), value) != seen.end()) {
        return false;
    }
    seen.push_back(value);
    return true;
}

// A test's name for the parameter: its name with '_' for '-'.
std::string TestName(const testing::TestParamInfo<ClassicParameter>& info) {
    std::string name(info.param.name);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The parameters typed into fields.
std::vector<ClassicParameter> TypedParameters() {
    std::vector<ClassicParameter> typed;
    for (const ClassicParameter& p : ClassicParameters()) {
        if (p.Typed()) {
            typed.push_back(p);
        }
    }
    return typed;
}

class ClassicParameterTest : public testing::TestWithParam<ClassicParameter> {};

TEST_P(ClassicParameterTest, FoundByItsNameAndItsKind) {
    const ClassicParameter& p = GetParam();
    EXPECT_EQ(ParameterNamed(p.name), p.Parameter());
    EXPECT_EQ(ParameterName(p.Parameter()), p.name);
    EXPECT_EQ(ClassicParameterOf(p.Parameter()), ClassicParameterNamed(p.name));
    EXPECT_FALSE(ParameterMeaning(p.Parameter()).empty());
}

// A parameter is typed into a field (a design key, a field, a setup field, a text) or is an
// option of the physical analysis, never both.
TEST_P(ClassicParameterTest, TypedIntoAFieldOrAnOptionOfTheAnalysis) {
    const ClassicParameter& p = GetParam();
    SetupTexts texts;
    ASSERT_NE(p.Typed(), p.option != nullptr) << p.name;
    if (p.Typed()) {
        std::string key(p.name);
        std::replace(key.begin(), key.end(), '-', '_');
        EXPECT_EQ(p.designKey, key);
        EXPECT_TRUE(p.field.starts_with("Edit")) << p.field;
        EXPECT_TRUE(p.setupField.has_value());
        EXPECT_EQ(FieldText(texts, p.Parameter()), &(texts.*p.text));
        EXPECT_EQ(TypedParameterWithOption(p.Option()), ClassicParameterNamed(p.name));
        EXPECT_FALSE(IsAnalysisParameter(p.Parameter()));
    } else {
        EXPECT_TRUE(p.designKey.empty() && p.field.empty() && !p.setupField);
        EXPECT_EQ(FieldText(texts, p.Parameter()), nullptr);
        EXPECT_EQ(TypedParameterWithOption(p.Option()), nullptr); // the analysis reads it
        EXPECT_TRUE(IsAnalysisParameter(p.Parameter()));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClassicParameterTest, testing::ValuesIn(ClassicParameters()),
                         TestName);

class TypedParameterTest : public testing::TestWithParam<ClassicParameter> {};

// The setup reads the parameter's text as its field: a text that is not a number stops it
// there.
TEST_P(TypedParameterTest, TheSetupReadsTheTextAsItsField) {
    const ClassicParameter& p = GetParam();
    SetupTexts texts;
    texts.*p.text = "not a number";
    CavityState state;
    const SetupRun run = RunSetup(texts, '.', state, nullptr);
    ASSERT_FALSE(run.steps.empty());
    const SetupStep& last = run.steps.back();
    EXPECT_EQ(last.kind, SetupStep::Kind::InvalidFloat);
    EXPECT_EQ(last.text, "not a number");
    EXPECT_EQ(last.field, p.setupField);
}

INSTANTIATE_TEST_SUITE_P(Table, TypedParameterTest, testing::ValuesIn(TypedParameters()), TestName);

// No two parameters share a name, a key, a field, a setup field or a place; every kind of
// classic parameter and every field the setup reads has its row; Npnt's entries are no
// parameter's.
TEST(ClassicParameters, EachFactOnce) {
    std::vector<std::string_view> names, keys, fields;
    std::vector<SetupField> setupFields;
    std::vector<std::string SetupTexts::*> texts;
    std::vector<double AnalysisOptions::*> options;
    std::vector<ParameterKind> kinds;
    for (const ClassicParameter& p : ClassicParameters()) {
        EXPECT_TRUE(Once(names, p.name)) << p.name;
        EXPECT_TRUE(Once(kinds, p.kind)) << p.name;
        if (p.Typed()) {
            EXPECT_TRUE(Once(keys, p.designKey)) << p.name;
            EXPECT_TRUE(Once(fields, p.field)) << p.name;
            EXPECT_TRUE(Once(setupFields, *p.setupField)) << p.name;
            EXPECT_TRUE(Once(texts, p.text)) << p.name;
        } else {
            EXPECT_TRUE(Once(options, p.option)) << p.name;
        }
    }
    // the kinds before Scene, and the setup's fields A to H
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(ParameterKind::Scene));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ParameterKind::Scene), 0);
    EXPECT_EQ(setupFields.size(), static_cast<std::size_t>(SetupField::H) + 1);
    EXPECT_EQ(ClassicParameterOf(StudyParameter::ScenePath("wall.b")), nullptr);
    EXPECT_EQ(ClassicParameterNamed(kNpntKey), nullptr);
    EXPECT_EQ(TypedParameterWithOption(kNpntOption), nullptr);
    EXPECT_TRUE(Once(keys, kNpntKey) && Once(fields, kNpntField));
}

} // namespace
