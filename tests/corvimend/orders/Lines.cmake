# the line dialogs, the customer history and the write-off of goods consumed by services
corv_add_test(NAME tst_product SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_product.cpp LIBS corvimend_app)
corv_add_test(NAME tst_usluga SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_usluga.cpp LIBS corvimend_app)
corv_add_test(NAME tst_zakazchinfo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zakazchinfo.cpp
              LIBS corvimend_app)
corv_add_test(NAME tst_soputtovar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_soputtovar.cpp
              LIBS corvimend_app)
corv_add_test(NAME tst_movesfields SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_movesfields.cpp
              LIBS corvimend_app)
