# the repair order editor
corv_add_test(NAME tst_docu SOURCES tst_docu.cpp LIBS corvimend_app)
corv_add_test(NAME tst_docusave SOURCES tst_docusave.cpp LIBS corvimend_app)
