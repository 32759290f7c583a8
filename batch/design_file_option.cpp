#include "batch/design_file_option.h"

#include "study/parameters.h"
#include "study/study_model.h"
#include "window/design_form.h"
#include "window/orvane_unit1.h"
#include "window/results_text.h"
#include "window/toolkit.h"

#include <ostream>

std::optional<Design> ReadDesignOption(const std::string& path, std::string& error) {
    QString problem;
    std::optional<Design> design = ReadDesign(QString::fromStdString(path), problem);
    if (!design) {
        error = problem.toStdString();
    }
    return design;
}

void AddDesignFields(const Design& design, bool withNpnt,
                     std::map<std::string, std::string>& fields) {
    for (const DesignText& t : DesignTexts()) {
        if (withNpnt || t.text != &Design::npnt) {
            fields[t.field] = (design.*t.text).toStdString();
        }
    }
}

bool WriteDesignOption(const Design& design, const std::string& path, std::ostream& err) {
    QString problem;
    if (!WriteDesign(QString::fromStdString(path), design, problem)) {
        err << "orvane-batch: " << problem.toStdString() << '\n';
        return false;
    }
    return true;
}

SetupRun SetupOfForm(const TForm1& form) {
    CavityState state;
    return RunSetup(CoreDesign(DesignOf(form)).setup, DecimalSeparator(), state, nullptr);
}

void PrintNotes(const std::vector<std::string>& notes, std::ostream& err) {
    for (const std::string& note : notes) {
        err << "orvane-batch: note: " << note << '\n';
    }
}

void PrintBoxes(const std::vector<ShownMessage>& boxes, std::size_t setupBoxes,
                const SetupRun& setup, std::ostream& err) {
    // the field whose text the setup could not read, when it stopped at one
    std::string stoppedAt;
    if (!setup.steps.empty() && setup.steps.back().kind == SetupStep::Kind::InvalidFloat) {
        stoppedAt = SetupFieldName(setup.steps.back().field);
    }
    const std::string npnt(kNpntOption.substr(2));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ShownMessage line = boxes[i];
        const std::string& field = i < setupBoxes ? stoppedAt : npnt;
        if (line.errorReport && !field.empty()) { // a text that is not a number
            line.text = QString::fromStdString(field) + QStringLiteral(": ") + line.text;
        }
        err << MessageLine(line).toStdString() << '\n';
    }
}
