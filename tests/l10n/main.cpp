/*
 * Runs two Qt Test suites one after the other in one process and exits with 0 only if neither
 * reports a failure.
 */
#include <QCoreApplication>

int runAppLocalizationsTests(int argc, char **argv);
int runPluralRuleTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = runAppLocalizationsTests(argc, argv);
    failures += runPluralRuleTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
