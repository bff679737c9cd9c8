// A process that does nothing but save: it replaces one document file again
// and again with one of two large contents, so that a test can kill it at any
// moment and look at what is left.
//
//   document_save_loop PATH          prints "ready" once the first save is
//                                    through, then saves until killed
//   document_save_loop PATH --once   saves the first content once and ends

#include "documents/safe_file_replace.h"
#include "documents/tests/save_loop/save_loop_contents.h"

#include <QString>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const bool once = argc == 3 && std::string(argv[2]) == "--once";
    if (argc != 2 && !once) {
        std::cerr << "usage: document_save_loop PATH [--once]" << std::endl;
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string contents[2] = {zv::testing::large_document(0), zv::testing::large_document(1)};
    std::string error;
    for (unsigned long long round = 0;; ++round) {
        if (!zv::replace_file_contents(path, contents[round % 2], error)) {
            std::cerr << "save failed: " << error << std::endl;
            return 1;
        }
        if (once) return 0;
        if (round == 0) std::cout << "ready" << std::endl;
    }
}
