/*
 * Runs the two task test suites in one process, under a single QCoreApplication, or just the suite
 * named by the first argument. An unknown name falls through, and both suites get the full
 * argument list.
 */
#include <QCoreApplication>

#include <cstring>
#include <vector>

int runTaskModelsTests(int argc, char **argv);
int runTasksApiTests(int argc, char **argv);

// `test_tasks_data TestTasksApi endpoints` runs the named functions of one class only.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    struct Suite {
        const char *name;
        int (*run)(int, char **);
    };
    const Suite suites[] = {{"TestTaskModels", runTaskModelsTests}, {"TestTasksApi", runTasksApiTests}};
    if (argc > 1) {
        for (const Suite &suite : suites) {
            if (std::strcmp(argv[1], suite.name) != 0)
                continue;
            // With "TestTasksApi endpoints", the suite receives argv[0] and "endpoints".
            std::vector<char *> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            return suite.run(int(rest.size()), rest.data()) == 0 ? 0 : 1;
        }
    }
    int failures = 0;
    for (const Suite &suite : suites)
        failures += suite.run(argc, argv);
    return failures == 0 ? 0 : 1;
}
