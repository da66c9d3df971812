# The shared report objects of the main window.
target_sources(corvimend_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ReportObjects.h
                                     ${CMAKE_CURRENT_LIST_DIR}/ReportObjects.cpp)
