#include "batch/design_file_option.h"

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
