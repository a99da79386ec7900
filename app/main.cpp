// SPDX-License-Identifier: MIT
#include "QMApplication.h"

int main(int argc, char *argv[])
{
    return QMApplication::run(argc, argv);
}
